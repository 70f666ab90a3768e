#pragma once
// The about and help windows: opened by the main window's menu and maker label, and by the raw
// editor's help link.
#include "toolkit/ui/form.h"

namespace app {

void OpenAbout(tk::Form& main);    // menu "关于": the about window, modal
void OpenHelp();                   // the raw editor's link "帮助文件": the help window, modal
void OpenHomePage(tk::Form& main);  // the maker label: the home page through the shell

// Ids of the about and help windows' controls.
enum AboutWindowId : int {
  kAboutLogo = 300, kAboutProduct, kAboutContact, kAboutHomeLink, kAboutMailLink, kAboutNotice, kAboutClose,
  kHelpLogo = 320, kHelpUpperRule, kHelpTitle, kHelpWarning, kHelpLowerRule, kHelpFormatLabel, kHelpFormatSample,
  kHelpClose,
};

}  // namespace app
