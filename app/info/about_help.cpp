#include "app/info/about_help.h"

#include "app/program/program.h"
#include "app/program/resource_ids.h"
#include "build_settings.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"

namespace app {

namespace {

using tk::Event;
using tk::Kind;

#define REPLIQO_LOGO_RESOURCE "#101"
static_assert(IDB_LOGO == 101, "the picture boxes name the logo resource by number");

// Pressing the left button on a logo grabs the window as if by its caption.
void DragByLogo(tk::Form& form) {
  ReleaseCapture();
  SendMessageW(form.Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void CloseForm(tk::Form& form) { form.Close(); }

void AboutCreated(tk::Form& form) {
  form.SetCursor(0, windowCursor);
  for (int id : {kAboutLogo, kAboutProduct, kAboutContact, kAboutHomeLink, kAboutMailLink})
    form.SetCursor(id, controlCursor);
}

void HelpCreated(tk::Form& form) {
  form.SetCursor(0, windowCursor);
  for (int id : {kHelpUpperRule, kHelpLowerRule, kHelpTitle, kHelpWarning, kHelpFormatLabel, kHelpFormatSample,
                 kHelpClose})
    form.SetCursor(id, controlCursor);
}

}  // namespace

void OpenAbout(tk::Form& main) {
  tk::FormLayout layout;
  layout.caption = "关于 Repliqo";
  layout.width = 283;
  layout.height = 409;
  layout.controls = {
      {kAboutLogo, Kind::PictureBox, REPLIQO_LOGO_RESOURCE, 87, 19, 110, 110},
      // Centred under the logo (87 + 110 / 2 = 142).
      {kAboutProduct, Kind::Label, "RepliqoV1.1", 54, 144, 176, 24, 0, tk::kCentred},
      // The links reach 6 pixels into the contact label's box: they lie above it, so that its
      // background never hides their first characters.
      {kAboutHomeLink, Kind::LinkLabel, REPLIQO_HOME_PAGE, 97, 176, 128, 24},
      // Shown as the address a user writes to; the link opens it with its scheme.
      {kAboutMailLink, Kind::LinkLabel, REPLIQO_CONTACT_MAIL_SHOWN, 97, 201, 128, 24, 0, 0, nullptr,
       REPLIQO_CONTACT_MAIL},
      {kAboutContact, Kind::Label, "主页 ：\r\n\r\n邮箱 ：", 55, 182, 48, 40},
      {kAboutNotice, Kind::Edit,
       "Repliqo 帮您把常用的回复整理成词库，双击即可发送到聊天窗口。\r\n\r\n"
       "本软件由 Vantrel 软件有限公司开发。使用中如有问题或建议，欢迎通过上面的主页或邮箱与我们联系。",
       13, 232, 248, 104, 0, tk::kMultiLine | tk::kReadOnly | tk::kVScroll},
      {kAboutClose, Kind::PushButton, "确 认", 207, 349, 56, 20},
  };
  layout.events = {
      {kAboutLogo, Event::MouseDown, DragByLogo},
      {kAboutClose, Event::Clicked, CloseForm},
  };
  layout.created = AboutCreated;
  tk::Form about(std::move(layout));
  about.Load(main.Handle(), true);
}

void OpenHelp() {
  tk::FormLayout layout;
  layout.caption = "数据库编辑器帮助文件";
  layout.width = 288;
  layout.height = 437;
  layout.controls = {
      {kHelpLogo, Kind::PictureBox, REPLIQO_LOGO_RESOURCE, 86, 15, 110, 110},
      {kHelpUpperRule, Kind::HorizontalLine, "", 32, 140, 240, 1},
      {kHelpTitle, Kind::Label, "数据库帮助文件", 79, 151, 124, 24},
      {kHelpWarning, Kind::Label,
       "如果您足够了解本系统的开发过程，您可以在这里直接一目了然的进行您个人的DIY，如果您对本系统的操作不熟悉，请勿尝试数据库的编辑/替换操作。",
       33, 184, 216, 56},
      {kHelpLowerRule, Kind::HorizontalLine, "", 32, 245, 240, 1},
      {kHelpFormatLabel, Kind::Label, "格式", 32, 255, 40, 24},
      {kHelpFormatSample, Kind::Edit,
       "[关键词]\r\n回答=XXXX(一个关键词存在多个回复匹配可用 |:| 分隔，例如：回复1|:|回复2|:|回复3)\r\n"
       "方式=设置匹配问(默认不修改)\r\n优先级=1(默认不修改)",
       // The long second line wraps: more lines than the box holds, so it scrolls.
       17, 287, 248, 72, 0, tk::kMultiLine | tk::kVScroll},
      {kHelpClose, Kind::PushButton, "知道了", 208, 371, 56, 22},
  };
  layout.events = {
      {kHelpLogo, Event::MouseDown, DragByLogo},
      {kHelpClose, Event::Clicked, CloseForm},
  };
  layout.created = HelpCreated;
  tk::Form help(std::move(layout));
  help.Load(GetActiveWindow(), true);
}

void OpenHomePage(tk::Form&) { tk::ShellOpen(L"explorer.exe", tk::WideFrom936(REPLIQO_HOME_PAGE)); }

}  // namespace app
