// The program on systems of other ANSI code pages (936, 1252, 1251, 932, 949, 950 and UTF-8, one
// Wine prefix each): the keyword list, the raw editor (typing Chinese, saving byte for byte,
// bytes no character owns included), an entry save and replies typed into an ANSI and a
// Unicode chat window. The main window and the raw editor are saved as screenshots
// ("codepage-<window>-<system>.bmp") for a person to see that the Chinese texts are drawn.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/thesaurus/raw_editor.h"
#include "tests/chatwin/chatwin_client.h"
#include "tests/support/main_window_fixture.h"
#include "toolkit/base/text.h"

namespace e2e {
namespace {

std::string SystemName() {
  const std::string name = drv::EnvVar("REPLIQO_SYSTEM");
  return name.empty() ? "cp936" : name;
}

void Screenshot(HWND window, const std::string& name) {
  ASSERT_TRUE(drv::Settle(window));
  const std::string shot =
      drv::JoinPath(drv::EnvVar("REPLIQO_SCREENSHOTS"), "codepage-" + name + "-" + SystemName() + ".bmp");
  EXPECT_TRUE(drv::SaveScreenshot(window, shot)) << shot;
}

// Chinese, Japanese and Cyrillic keywords (all of them code page 936 characters), and a
// comment line with bytes no character owns: a stray lead byte, 0xFF and a lead byte before
// a line end.
const std::string kThesaurusText = Lines({"[你好]", "回答=您好|:|稍等", "; \x81 \xFF 坏字节 \xC4", "[ありがとう]",
                                          "回答=どういたしまして", "[Привет]", "回答=Здравствуйте|:|再见"});
const Texts kKeywords = {"你好", "ありがとう", "Привет"};

class CodePage : public MainWindowTest {
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(kThesaurusText)); }

  HWND OpenEditor() {
    EXPECT_TRUE(drv::InvokeMenu(main_, {"&C.查看", "数据库编辑器"}));
    HWND editor = app_.Wait(drv::Match().Text("数据库编辑器"));
    EXPECT_NE(editor, nullptr);
    return editor;
  }
};

TEST_F(CodePage, TheKeywordListAndRepliesReadAsWritten) {
  EXPECT_EQ(Keywords(), kKeywords);
  ASSERT_NO_FATAL_FAILURE(Select(2));
  EXPECT_EQ(KeywordBox(), "Привет");
  EXPECT_EQ(Replies(), (Texts{"Здравствуйте", "再见"}));
  ASSERT_NO_FATAL_FAILURE(Select(0));
  EXPECT_EQ(Replies(), (Texts{"您好", "稍等"}));
  ASSERT_NO_FATAL_FAILURE(Screenshot(main_, "main"));
}

// Under Wine a code page 936 editor crashed on 932 as its text was measured and showed the
// text as mojibake on every other system; the editor reads and writes the same everywhere.
TEST_F(CodePage, TheRawEditorShowsTypedChineseAndSavesEveryOtherByteAsItWas) {
  HWND editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  HWND text = drv::Control(editor, app::kEditorText);
  // The text as the editor holds it, read in UTF-16: every character the file defines is shown
  // as itself (a byte no character owns reads as a stand-in that code page 936 lacks).
  const std::string shown = drv::Text(text);
  const std::string first = "[你好]\r\n回答=您好|:|稍等\r\n";
  EXPECT_EQ(shown.substr(0, first.size()), first);
  EXPECT_NE(shown.find("坏字节"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[ありがとう]\r\n回答=どういたしまして\r\n[Привет]\r\n回答=Здравствуйте|:|再见"), std::string::npos)
      << shown;

  // A new first line: characters from the input method (WM_IME_CHAR), typed ones (WM_CHAR)
  // and Enter. A code page 936 editor crashed here on 932.
  ASSERT_TRUE(drv::TypeUnicode(text, "[中文输入", WM_IME_CHAR));
  ASSERT_TRUE(drv::TypeUnicode(text, "汉字ab]"));
  ASSERT_TRUE(drv::PressKey(text, VK_RETURN));
  ASSERT_TRUE(drv::Settle(editor));
  const std::string typed = "[中文输入汉字ab]\r\n";
  EXPECT_EQ(drv::Text(text).substr(0, typed.size()), typed);
  ASSERT_NO_FATAL_FAILURE(Screenshot(editor, "raw-editor"));

  ASSERT_TRUE(drv::Click(drv::Control(editor, app::kEditorSave)));
  ASSERT_TRUE(drv::WaitClosed(editor));
  ASSERT_TRUE(drv::WaitUntil([&] { return drv::IsEnabled(main_); }) && drv::Settle(main_));
  EXPECT_FALSE(app_.FindMessageBox());
  EXPECT_EQ(File(), typed + kThesaurusText) << "the rest of the file, byte for byte";
  EXPECT_EQ(Keywords(), (Texts{"中文输入汉字ab", "你好", "ありがとう", "Привет"}));
}

// A character the thesaurus cannot hold is shown to the user, not lost in the file.
TEST_F(CodePage, TheRawEditorRefusesACharacterTheThesaurusCannotHold) {
  HWND editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  HWND text = drv::Control(editor, app::kEditorText);
  // "안" (U+C548): code page 936 has no Hangul.
  ASSERT_TRUE(PostMessageW(text, WM_CHAR, 0xC548, 1));
  ASSERT_TRUE(drv::Click(drv::Control(editor, app::kEditorSave)));
  drv::MessageBoxInfo box = app_.WaitMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box.text, app::kUnsavableCharacter);
  EXPECT_EQ(box.owner, editor);
  ASSERT_TRUE(drv::Answer(box.box, IDOK));
  ASSERT_TRUE(drv::Settle(editor));
  EXPECT_TRUE(drv::IsVisible(editor)) << "the editor stays open";
  EXPECT_EQ(File(), kThesaurusText);
  ASSERT_TRUE(drv::Click(drv::Control(editor, app::kEditorCancel)));
  ASSERT_TRUE(drv::WaitClosed(editor));
}

TEST_F(CodePage, AnEntrySaveWritesTheKeywordAndRepliesInCodePage936) {
  ASSERT_NO_FATAL_FAILURE(Select(1));
  ASSERT_NO_FATAL_FAILURE(SetKeyword("新词 ありがとう Привет"));
  ASSERT_NO_FATAL_FAILURE(ClickAndSettle(app::kSaveEntryButton));
  EXPECT_TRUE(NoMessageBox());
  EXPECT_EQ(Keywords(), (Texts{"你好", "ありがとう", "Привет", "新词 ありがとう Привет"}));
  EXPECT_NE(File().find("\r\n[新词 ありがとう Привет]\r\n回答=どういたしまして\r\n"), std::string::npos) << File();
  EXPECT_EQ(File().substr(0, kThesaurusText.size()), kThesaurusText) << "the other entries keep their bytes";
}

// A reply the system's code page holds, as the users of that system write them.
std::string ReplyForThisSystem() {
  switch (GetACP()) {
    case 932: return "ありがとう、どうぞ";
    case 1251: return "Привет, мир";
    case 1252: return "Café crème";
    case 950: return "你好，歡迎";
    case 949: return "安寧 hello";
    default: return "您好 hello，欢迎！";  // 936 and UTF-8
  }
}

// An ANSI chat window reads the reply in its own code page (what it would read from the user's
// own typing); on a code page 936 system those are the thesaurus's bytes as they are. A
// Unicode window gets the UTF-16 units on every system.
TEST(CodePageDelivery, AnAnsiWindowReadsTheReplyInItsCodePageAUnicodeWindowInUtf16) {
  const std::string reply = ReplyForThisSystem();
  const std::wstring wide = tk::WideFrom936(reply);
  for (bool unicode : {false, true}) {
    SCOPED_TRACE(unicode ? "Unicode window" : "ANSI window");
    drv::Installation install;
    ASSERT_TRUE(install.Ok());
    ASSERT_TRUE(install.Write("config.ini", Lines({"[系统配置]", "Thesaurus=.\\data\\Thesaurus.db", "Set=1",
                                                   "Hotkey=0", "Form=0", "Optimization=0"})));
    ASSERT_TRUE(install.Write(kThesaurus, "[问候]\r\n回答=" + reply + "\r\n"));
    chatwin::Process chat;
    const std::string log = drv::JoinPath(drv::WorkDir(), unicode ? "chat-unicode.log" : "chat-ansi.log");
    ASSERT_TRUE(chat.Start(log, unicode ? "unicode" : "")) << "the test chat window did not start";
    drv::App app;
    ASSERT_TRUE(app.Start(install));
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, nullptr);
    SetWindowPos(main, nullptr, 0, GetSystemMetrics(SM_CYSCREEN) - drv::OuterSize(main).cy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(drv::Settle(main));
    HWND replies = drv::Control(main, app::kReplyList);
    ASSERT_TRUE(drv::SelectRow(drv::Control(main, app::kKeywordList), 0));
    ASSERT_TRUE(drv::WaitUntil([&] { return drv::ListCount(replies) == 1; }));
    ASSERT_TRUE(drv::DoubleClickRow(replies, 0));

    // The oracle for an ANSI window: the system's own conversion of the characters for it.
    std::string ansi(wide.size() * 4, '\0');
    ansi.resize(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                                        &ansi[0], static_cast<int>(ansi.size()), nullptr, nullptr)));
    EXPECT_TRUE(chat.WaitMessages(unicode ? wide.size() : ansi.size()));
    ASSERT_TRUE(drv::Settle(main));
    Sleep(300);  // nothing more follows
    std::string bytes;
    std::wstring units;
    const std::vector<chatwin::Received> received = chat.Messages();
    for (const auto& m : received) {
      EXPECT_EQ(m.message, static_cast<UINT>(WM_CHAR));
      if (unicode) {
        units += static_cast<wchar_t>(m.wParam);
      } else {
        bytes += static_cast<char>(m.wParam);
      }
    }
    if (unicode) {
      EXPECT_EQ(units, wide);
    } else if (GetACP() == CP_UTF8) {
      // Wine difference: on a UTF-8 system Wine converts each byte posted to an ANSI window
      // on its own, so a character of several bytes arrives as one replacement character
      // per byte. What can be seen: one message per UTF-8 byte, ASCII in its place.
      ASSERT_EQ(received.size(), ansi.size());
      for (size_t i = 0; i < ansi.size(); ++i) {
        if (static_cast<unsigned char>(ansi[i]) < 0x80) {
          EXPECT_EQ(received[i].wParam, static_cast<WPARAM>(ansi[i])) << i;
        }
      }
    } else {
      for (const auto& m : received) EXPECT_LT(m.wParam, 256u);
      EXPECT_EQ(bytes, GetACP() == 936 ? reply : ansi) << "code page " << GetACP();
      // And the window reads the reply as written.
      std::wstring read(bytes.size(), L'\0');
      read.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                          &read[0], static_cast<int>(read.size()))));
      EXPECT_TRUE(read == wide) << "code page " << GetACP();
    }
    EXPECT_FALSE(app.FindMessageBox());
  }
}

}  // namespace
}  // namespace e2e
