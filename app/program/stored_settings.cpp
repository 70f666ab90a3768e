#include "app/program/stored_settings.h"

#include "app/program/program.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "toolkit/ui/dialogs.h"

namespace app {

namespace {

using namespace config_keys;

std::string Read(const char* key) { return tk::IniRead(ConfigFile(), kConfigSection, key); }

std::optional<bool> ReadSwitch(const char* key) {
  std::string value = Read(key);
  if (value == "1") return true;
  if (value == "0") return false;
  return std::nullopt;
}

void TellNotSaved(const std::wstring& file) {
  tk::MessageBox(tk::WideFrom936("无法保存设置：文件“") + file +
                     tk::WideFrom936("”无法写入（可能是只读、磁盘已满或正被其他程序使用）。此项设置没有保存。"),
                 16, "Error", GetActiveWindow());
}

// Writes the keys in order and stops at the first that fails.
bool Write(std::initializer_list<std::pair<const char*, std::string>> values) {
  const std::wstring file = ConfigFile();
  for (const auto& [key, value] : values) {
    if (!tk::IniWrite(file, kConfigSection, key, value)) {
      TellNotSaved(file);
      return false;
    }
  }
  return true;
}

const char* SwitchText(bool on) { return on ? "1" : "0"; }

}  // namespace

std::string StoredThesaurus() { return Read(kThesaurus); }

SendMode StoredSendMode() {
  std::string value = Read(kSendMode);
  if (value == "1") return SendMode::Manual;
  if (value == "2") return SendMode::Automatic;
  return SendMode::None;
}

SendKey StoredSendKey() { return SendKeyFromAnswer(Read(kSendKey)); }

SendKey SendKeyFromAnswer(const std::string& answer) {
  if (answer == "1") return SendKey::Enter;
  if (answer == "2") return SendKey::CtrlEnter;
  return SendKey::None;
}

std::optional<bool> StoredAutoShowHide() { return ReadSwitch(kAutoShowHide); }
std::optional<bool> StoredOptimization() { return ReadSwitch(kOptimization); }
std::string StoredChatWindowClasses() { return Read(kChatClasses); }
std::string StoredUnwritableUpdate() { return Read(kUnwritableUpdate); }
std::string StoredTeamThesaurus() { return Read(kTeamThesaurusSetting); }

bool StoreSendMode(SendMode mode, SendKey key) {
  if (mode == SendMode::Manual) return Write({{kSendMode, "1"}, {kSendKey, "0"}});
  return Write({{kSendMode, "2"}, {kSendKey, key == SendKey::CtrlEnter ? "2" : "1"}});
}

bool StoreAutoShowHide(bool on) { return Write({{kAutoShowHide, SwitchText(on)}}); }
bool StoreOptimization(bool on) { return Write({{kOptimization, SwitchText(on)}}); }
bool StoreUnwritableUpdate(const std::string& version) { return Write({{kUnwritableUpdate, version}}); }
bool StoreTeamThesaurus(const std::string& source) { return Write({{kTeamThesaurusSetting, source}}); }

bool StoreProcessId(DWORD id) {
  return tk::IniWrite(ProcessIdFile(), kConfigSection, kProcessId, std::to_string(id));
}

bool CheckSettingsReadable() {
  const std::wstring file = ConfigFile();
  std::string bytes;
  if (tk::ReadExistingFile(file, &bytes)) return true;
  tk::MessageBox(tk::WideFrom936("无法读取设置文件“") + file +
                     tk::WideFrom936("”（可能正被其他程序使用）。本次运行将不使用其中的设置，请关闭占用它的程序后重新启动本软件。"),
                 16, "Error", GetActiveWindow());
  return false;
}

}  // namespace app
