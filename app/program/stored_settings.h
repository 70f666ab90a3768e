#pragma once
// The user's settings as typed values: every key of config.ini (section 系统配置) and of
// bin\config.ini is named here and nowhere else. A stored text other than the listed ones
// reads as "none" (the program then acts as if the key were absent). Every Store... call
// that cannot write its file tells the user which file it was, and returns false; a value
// that does not change leaves the file's bytes as they are.
#include <windows.h>

#include <optional>
#include <string>

namespace app {

// The key names, for the accessors below and the tests that prepare a file.
namespace config_keys {
inline constexpr char kThesaurus[] = "Thesaurus";
inline constexpr char kSendMode[] = "Set";
inline constexpr char kSendKey[] = "Hotkey";
inline constexpr char kAutoShowHide[] = "Form";
inline constexpr char kOptimization[] = "Optimization";
inline constexpr char kChatClasses[] = "ChatWindowClasses";
inline constexpr char kUnwritableUpdate[] = "UnwritableUpdate";
inline constexpr char kProcessId[] = "Process ID";  // in bin\config.ini
}  // namespace config_keys

// Key Set: "1" manual (type the reply only), "2" automatic (type and send).
enum class SendMode { None, Manual, Automatic };
// Key Hotkey: "1" Enter, "2" Ctrl+Enter; "0" stands beside the manual mode.
enum class SendKey { None, Enter, CtrlEnter };

// The thesaurus path as stored (key Thesaurus), normally ".\data\Thesaurus.db".
std::string StoredThesaurus();
SendMode StoredSendMode();
SendKey StoredSendKey();
// Key Form: auto show/hide on or off; nullopt for any other value.
std::optional<bool> StoredAutoShowHide();
// Key Optimization: memory trimming on or off; nullopt for any other value.
std::optional<bool> StoredOptimization();
// Key ChatWindowClasses (see chat_classes.h), as stored.
std::string StoredChatWindowClasses();
// Key UnwritableUpdate: the version an unwritable program folder could not take.
std::string StoredUnwritableUpdate();
// Key TeamThesaurus (kTeamThesaurusSetting): the team's shared thesaurus, a path or address.
std::string StoredTeamThesaurus();

// The send key as the settings window's prompt takes it ("1" or "2"); None for other text.
SendKey SendKeyFromAnswer(const std::string& answer);

// Manual writes Set "1" and Hotkey "0"; automatic writes Set "2" and the key.
bool StoreSendMode(SendMode mode, SendKey key = SendKey::None);
bool StoreAutoShowHide(bool on);
bool StoreOptimization(bool on);
bool StoreUnwritableUpdate(const std::string& version);
bool StoreTeamThesaurus(const std::string& source);
// bin\config.ini, key Process ID: the running program's id for the updater. Not told when it
// fails: the updater then finds no program to wait for, which it handles.
bool StoreProcessId(DWORD id);

// True when config.ini is missing or can be read; false (after telling the user which file
// could not be read) when it exists but cannot be read, e.g. held by another program.
bool CheckSettingsReadable();

}  // namespace app
