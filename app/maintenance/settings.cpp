#include "app/maintenance/maintenance.h"
#include "app/maintenance/settings_window.h"
#include "app/program/main_window_ids.h"
#include "app/program/program.h"
#include "app/program/stored_settings.h"
#include "toolkit/ui/dialogs.h"
#include "toolkit/base/files.h"

namespace app {

namespace {

using tk::Event;
using tk::Kind;

const char* HotkeyLabel(SendKey key) {
  if (key == SendKey::Enter) return "发送热键：回车键";
  if (key == SendKey::CtrlEnter) return "发送热键：Ctrl+回车键";
  return nullptr;
}

// Checks the radio box of the stored send mode and shows its send key; a mode that is
// neither stored value checks nothing.
void ShowStoredSendMode(tk::Form& form) {
  SendMode mode = StoredSendMode();
  form.SetCheck(kSettingsManual, mode == SendMode::Manual);
  form.SetCheck(kSettingsAutomatic, mode == SendMode::Automatic);
  const char* label = nullptr;
  if (mode == SendMode::Automatic) label = HotkeyLabel(StoredSendKey());
  form.SetText(kSettingsHotkeyLabel, label ? label : "");
  form.SetVisible(kSettingsHotkeyLabel, label != nullptr);
}

void SettingsCreated(tk::Form& form) {
  settingsPath = ConfigFile();
  form.SetCursor(0, windowCursor);
  for (int id : {kSettingsModeLabel, kSettingsManual, kSettingsAutomatic, kSettingsRule, kSettingsWindowLabel,
                 kSettingsShowHide})
    form.SetCursor(id, controlCursor);
  ShowStoredSendMode(form);
  if (std::optional<bool> showHide = StoredAutoShowHide()) form.SetCheck(kSettingsShowHide, *showHide ? 1 : 0);
  form.SetText(kSettingsTeamBox, StoredTeamThesaurus());
}

void ManualClicked(tk::Form& form) {
  // A choice that could not be stored (the user has been told) is not shown as made.
  if (!StoreSendMode(SendMode::Manual)) {
    ShowStoredSendMode(form);
    return;
  }
  form.SetVisible(kSettingsHotkeyLabel, false);
}

// Asks for the send key until the answer is 1 or 2. Cancel (or Esc) leaves the prompt and
// the stored send mode and key as they were, and shows them again.
void AutomaticClicked(tk::Form& form) {
  for (;;) {
    std::string answer;
    if (!tk::InputBox(form.Handle(), "自动推送方式需要您确认发送快捷键，1为:Enter键发送，2为:Ctrl+Enter键，默认为:Enter键发送，您只需要输入1或2即可！",
                      "请设置发送方式", "", answer, 2)) {
      ShowStoredSendMode(form);
      return;
    }
    hotkeyText = answer;
    if (SendKeyFromAnswer(hotkeyText) != SendKey::None) break;
    tk::MessageBox("您输入有误，请输入1或2", 16, "Error", form.Handle());
    form.SetCheck(kSettingsAutomatic, 0);
    form.SetCheck(kSettingsManual, 1);
  }
  const SendKey key = SendKeyFromAnswer(hotkeyText);
  if (!StoreSendMode(SendMode::Automatic, key)) {
    ShowStoredSendMode(form);
    return;
  }
  form.SetCheck(kSettingsManual, 0);
  form.SetCheck(kSettingsAutomatic, 1);
  form.SetText(kSettingsHotkeyLabel, HotkeyLabel(key));
  form.SetVisible(kSettingsHotkeyLabel, true);
}

// The probe timer runs from now on either way: it shows the window when auto show/hide is off.
void ApplyAutoShowHide(bool on) {
  autoShowHide = on ? 1 : 0;
  MainWindow().SetTimerPeriod(kProbeTimer, 100);
}

void SettingsClosing(tk::Form& form) {
  // Written only when changed, so that a config.ini without the key keeps its bytes.
  const std::string team = form.Text(kSettingsTeamBox);
  if (team != StoredTeamThesaurus()) StoreTeamThesaurus(team);
  // Applied to this run even when it cannot be stored (the user is told so).
  const bool on = form.Check(kSettingsShowHide) != 0;
  StoreAutoShowHide(on);
  ApplyAutoShowHide(on);
}

}  // namespace

bool AutoShowHideStored() { return StoredAutoShowHide().value_or(false); }

void ToggleAutoShowHide(tk::Form&) {
  const bool on = !AutoShowHideStored();
  // Not stored (the user has been told): nothing changes, as the menu will show.
  if (StoreAutoShowHide(on)) ApplyAutoShowHide(on);
}

void OpenSettings(tk::Form& main) {
  tk::FormLayout layout;
  layout.caption = "系统设置";
  layout.width = 300;
  layout.height = 216;
  layout.controls = {
      {kSettingsModeLabel, Kind::Label, "发送方式：", 16, 18, 56, 24},
      {kSettingsManual, Kind::RadioBox, "手动", 80, 19, 64, 24, 0, tk::kFirstInGroup},
      {kSettingsAutomatic, Kind::RadioBox, "自动", 80, 40, 64, 24},
      {kSettingsHotkeyLabel, Kind::Label, "", 144, 40, 128, 24},
      {kSettingsRule, Kind::HorizontalLine, "", 32, 70, 240, 1},
      {kSettingsWindowLabel, Kind::Label, "窗口方式：", 16, 80, 64, 24},
      {kSettingsShowHide, Kind::CheckBox, "自动显隐", 80, 81, 184, 24, 0, tk::kFirstInGroup},
      {kSettingsTeamRule, Kind::HorizontalLine, "", 32, 111, 240, 1},
      {kSettingsTeamLabel, Kind::Label, "团队词库：", 16, 121, 64, 24},
      {kSettingsTeamBox, Kind::Edit, "文件路径或 http(s):// 地址", 80, 118, 196, 22, 0, tk::kCueText},
      {kSettingsTeamHint, Kind::Label, "只读显示在个人词库之后，每 10 分钟检查更新。", 80, 143, 196, 30},
  };
  layout.events = {
      {kSettingsManual, Event::Clicked, ManualClicked},
      {kSettingsAutomatic, Event::Clicked, AutomaticClicked},
  };
  layout.created = SettingsCreated;
  layout.closing = SettingsClosing;
  layout.escapeCloses = true;
  tk::Form settings(std::move(layout));
  settings.Load(main.Handle(), true);
}

}  // namespace app
