#pragma once
// Program-wide values of the main program, shared by all its parts. Texts are code page 936 byte
// strings, paths UTF-16.
#include <windows.h>

#include <string>

namespace app {

extern std::wstring thesaurusPath;  // the thesaurus file, from .\config.ini key Thesaurus
extern std::wstring settingsPath;   // ".\config.ini", set when the settings window opens
extern std::string windowCursor;    // bytes of <run dir>\res\cursor.cur
extern std::string controlCursor;   // bytes of <run dir>\res\cursor_down.cur
extern std::string hotkeyText;      // the send-hotkey answer of the settings window
extern int autoShowHide;            // 1: the main window follows the chat window's presence
extern HWND chatWindow;             // chat window found under the screen centre, or null
extern std::wstring editorWorkPath; // the raw editor's working file
extern DWORD processId;             // this process's id

// The configuration files (see locations.h for where they are).
std::wstring ConfigFile();    // <user files>\config.ini: the settings
std::wstring ProcessIdFile();  // <user files>\bin\config.ini: the process id for the updater
inline constexpr const char* kConfigSection = "系统配置";
// The team's shared thesaurus in that section: a file path or an http:// or https:// address.
inline constexpr char kTeamThesaurusSetting[] = "TeamThesaurus";

}  // namespace app
