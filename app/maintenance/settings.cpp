#include "app/maintenance/maintenance.h"
#include "app/maintenance/settings_window.h"
#include "app/program/main_window_ids.h"
#include "app/program/program.h"
#include "toolkit/ui/dialogs.h"
#include "toolkit/base/files.h"

namespace app {

namespace {

using tk::Event;
using tk::Kind;

const char* HotkeyLabel(const std::string& hotkey) {
  if (hotkey == "1") return "发送热键：回车键";
  if (hotkey == "2") return "发送热键：Ctrl+回车键";
  return nullptr;
}

// Checks the radio box of the stored send mode and shows its send key; a mode that is
// neither stored value checks nothing.
void ShowStoredSendMode(tk::Form& form) {
  std::string mode = tk::IniRead(settingsPath, kConfigSection, "Set");
  form.SetCheck(kSettingsManual, mode == "1");
  form.SetCheck(kSettingsAutomatic, mode == "2");
  const char* label = nullptr;
  if (mode == "2") {
    hotkeyText = tk::IniRead(settingsPath, kConfigSection, "Hotkey");
    label = HotkeyLabel(hotkeyText);
  }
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
  std::string showHide = tk::IniRead(settingsPath, kConfigSection, "Form");
  if (showHide == "0") form.SetCheck(kSettingsShowHide, 0);
  else if (showHide == "1") form.SetCheck(kSettingsShowHide, 1);
  form.SetText(kSettingsTeamBox, tk::IniRead(settingsPath, kConfigSection, kTeamThesaurusSetting));
}

void ManualClicked(tk::Form& form) {
  tk::IniWrite(settingsPath, kConfigSection, "Set", "1");
  tk::IniWrite(settingsPath, kConfigSection, "Hotkey", "0");
  form.SetVisible(kSettingsHotkeyLabel, false);
}

// Asks for the send key until the answer is 1 or 2. Cancel (or Esc) leaves the prompt and
// the stored send mode and key as they were, and shows them again.
void AutomaticClicked(tk::Form& form) {
  for (;;) {
    std::string answer;
    if (!tk::InputBox("自动推送方式需要您确认发送快捷键，1为:Enter键发送，2为:Ctrl+Enter键，默认为:Enter键发送，您只需要输入1或2即可！",
                      "请设置发送方式", "", answer, 2)) {
      ShowStoredSendMode(form);
      return;
    }
    hotkeyText = answer;
    if (hotkeyText == "1" || hotkeyText == "2") break;
    tk::MessageBox("您输入有误，请输入1或2", 16, "Error", form.Handle());
    form.SetCheck(kSettingsAutomatic, 0);
    form.SetCheck(kSettingsManual, 1);
  }
  tk::IniWrite(settingsPath, kConfigSection, "Set", "2");
  tk::IniWrite(settingsPath, kConfigSection, "Hotkey", hotkeyText);
  form.SetCheck(kSettingsManual, 0);
  form.SetCheck(kSettingsAutomatic, 1);
  form.SetText(kSettingsHotkeyLabel, HotkeyLabel(hotkeyText));
  form.SetVisible(kSettingsHotkeyLabel, true);
}

void SettingsClosing(tk::Form& form) {
  // Written only when changed, so that a config.ini without the key keeps its bytes.
  const std::string team = form.Text(kSettingsTeamBox);
  if (team != tk::IniRead(settingsPath, kConfigSection, kTeamThesaurusSetting))
    tk::IniWrite(settingsPath, kConfigSection, kTeamThesaurusSetting, team);
  if (form.Check(kSettingsShowHide)) {
    tk::IniWrite(settingsPath, kConfigSection, "Form", "1");
    autoShowHide = 1;
  } else {
    tk::IniWrite(settingsPath, kConfigSection, "Form", "0");
    autoShowHide = 0;
  }
  MainWindow().SetTimerPeriod(kProbeTimer, 100);
}

}  // namespace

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
  tk::Form settings(std::move(layout));
  settings.Load(main.Handle(), true);
}

}  // namespace app
