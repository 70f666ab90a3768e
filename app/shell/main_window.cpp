#include "app/shell/main_window.h"

#include <memory>
#include <string>

#include "app/info/about_help.h"
#include "app/maintenance/maintenance.h"
#include "app/program/program.h"
#include "app/program/resource_ids.h"
#include "app/shell/delivery_hooks.h"
#include "app/program/locations.h"
#include "app/program/stored_settings.h"
#include "app/thesaurus/entry_editing.h"
#include "app/thesaurus/exchange_window.h"
#include "app/thesaurus/raw_editor.h"
#include "app/thesaurus/restore_window.h"
#include "app/thesaurus/team_thesaurus.h"
#include "build_settings.h"
#include "toolkit/base/beside.h"
#include "toolkit/ui/dialogs.h"
#include "toolkit/ui/events.h"
#include "toolkit/base/durable_file.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "protocol/update_files.h"
#include "protocol/update_site.h"

namespace app {

namespace {

using tk::Event;
using tk::Kind;

void OnExitMenu(tk::Form&) {
  if (ConfirmExit()) tk::EndProgram(0);
}

bool OnMayClose(tk::Form&) {
  if (ConfirmExit()) tk::EndProgram(0);
  return false;
}

// Started without the program folder's files (from inside the zip, or the program copied
// alone), the user learns once where the new settings and thesaurus are kept.
void TellWhereDataLives(tk::Form& form) {
  tk::MessageBox(tk::WideFrom936("没有找到词库和设置文件，已为您新建示例词库和默认设置，保存在：\r\n") + UserFilesFolder() +
                     tk::WideFrom936("\r\n\r\n您添加的词条和更改的设置都会保存在这个文件夹中。"),
                 64, "提示", form.Handle());
}

// What start-up reads from disk, on a thread of its own while the window is being made: the
// user's files prepared, the temporaries of an earlier run removed, the thesaurus's path from
// the settings, the thesaurus itself read into memory and its keyword rows converted for the
// list, and the cursors' files. Nothing of it touches a window, and
// the main thread leaves the same files and the model alone until it has joined the worker
// (OnCreated), which then tells the user what is to be told.
struct StartupReads {
  bool samplesBuiltIn = false;  // the user's files were made from the copies built in
  ConvertedKeywords keywords;   // the keyword list's rows, converted for it
  std::unique_ptr<tk::Beside> worker;
};

StartupReads& Reads() {
  static StartupReads reads;
  return reads;
}

void ReadAtStart() {
  // Whatever is missing of the user's files gets its sample first, so that every later step
  // (and the first save) finds a place to read and write.
  Reads().samplesBuiltIn = PrepareUserFiles();
  // What an earlier run that ended mid-save left: our temporary files, nothing else.
  for (const std::wstring& file : {ConfigFile(), ProcessIdFile()}) tk::DeleteFileAt(tk::TemporaryBeside(file));
  // 2., 3. The thesaurus; without a path in the settings, the default one.
  std::string storedThesaurus = StoredThesaurus();
  thesaurusPath = ResolveUserPath(tk::IsBlank(storedThesaurus) ? kDefaultThesaurus : storedThesaurus);
  RemoveThesaurusLeftovers();
  LoadedThesaurus().Load(thesaurusPath);
  Reads().keywords.rows = tk::WideTextsFrom936(LoadedThesaurus().Keywords());
  Reads().keywords.version = LoadedThesaurus().Version();
  // 5., 6. The cursors' files: the window's own, and the controls'.
  windowCursor = tk::ReadWholeFile(ProgramFile(L"res\\cursor.cur"));
  controlCursor = tk::ReadWholeFile(ProgramFile(L"res\\cursor_down.cur"));
}

void OnCreated(tk::Form& form) {
  Reads().worker->Join();
  Reads().worker.reset();
  if (Reads().samplesBuiltIn) TellWhereDataLives(form);
  // 1. The process id, handed to the updater once the window is up (OnShown).
  processId = GetCurrentProcessId();
  // A settings file held by another program reads as empty: say so rather than start bare.
  CheckSettingsReadable();
  // The keyword list, from the thesaurus read meanwhile.
  {
    // Taken out, not assigned over: the rows' buffer goes once the list has its own copy.
    const ConvertedKeywords keywords = std::move(Reads().keywords);
    ShowLoadedKeywordList(&keywords);
  }
  // The team's shared thesaurus, when one is set: its last copy at once, a check beside.
  StartTeamThesaurus(form);
  // 4. Auto show/hide.
  if (std::optional<bool> showHide = StoredAutoShowHide()) {
    autoShowHide = *showHide ? 1 : 0;
    form.SetTimerPeriod(kProbeTimer, *showHide ? 100 : 0);
  }
  // 5., 6. Cursors: the window's own, and the controls'.
  form.SetCursor(0, windowCursor);
  for (int id : {kKeywordList, kReplyList, kKeywordBox, kKeywordLabel, kReplyLabel, kMakerLabel, kAddReplyButton,
                 kDeleteReplyButton, kEditReplyButton, kClearRepliesButton, kSaveEntryButton, kDeleteEntryButton})
    form.SetCursor(id, controlCursor);
  // 7. Memory optimisation.
  ApplyOptimizationSetting(StoredOptimization());
}

// What the window does not need in order to show and answer: done once it has shown and
// painted, before the update check can start the updater that reads the process id.
void OnShown(tk::Form&) {
  StoreProcessId(processId);
  // 8. The update check, beside the window: the prompt comes when the answer is in.
  StartUpdateCheck(tk::UpdateFolderUrl(), ProgramFolder(), tk::StartedByUpdater(GetCommandLineW()));
}

tk::FormLayout MainWindowLayout() {
  tk::FormLayout layout;
  layout.caption = std::string("Repliqo(网络营销、聊天达人必备) - ") + REPLIQO_MAKER_DOMAIN;
  layout.width = 516;
  layout.height = 314;
  layout.iconId = IDI_REPLIQO;
  layout.minimizeBox = true;
  // The chat window to type into is the one under the screen centre: stay clear of it.
  layout.bottomRight = true;
  layout.controls = {
      {kEntryGroup, Kind::GroupBox, "词条管理", 13, 9, 484, 199},
      {kSearchBox, Kind::Edit, "搜索关键词或回复", 16, 18, 219, 21, kEntryGroup, tk::kCueText},
      {kKeywordList, Kind::ListBox, "", 16, 43, 219, 118, kEntryGroup, tk::kTypeAhead},
      {kTeamStatusLabel, Kind::Label, "", 16, 164, 219, 30, kEntryGroup},
      {kKeywordLabel, Kind::VerticalLabel, "关键词", 241, 18, 16, 42, kEntryGroup},
      {kKeywordBox, Kind::Edit, "", 259, 17, 208, 46, kEntryGroup, tk::kMultiLine | tk::kVScroll},
      {kReplyLabel, Kind::VerticalLabel, "回复语", 241, 74, 16, 45, kEntryGroup},
      {kReplyList, Kind::ListBox, "", 259, 72, 208, 82, kEntryGroup},
      {kAddReplyButton, Kind::FlatButton, "添加", 257, 167, 48, 20, kEntryGroup},
      {kDeleteReplyButton, Kind::FlatButton, "删除", 314, 167, 48, 20, kEntryGroup},
      {kEditReplyButton, Kind::FlatButton, "编辑", 371, 167, 48, 20, kEntryGroup},
      {kClearRepliesButton, Kind::FlatButton, "清空", 428, 167, 48, 20, kEntryGroup},
      {kSaveEntryButton, Kind::PushButton, "添加", 302, 219, 80, 24},
      {kDeleteEntryButton, Kind::PushButton, "删除", 398, 219, 80, 24},
      {kMakerLabel, Kind::Label, "Vantrel软件有限公司", 13, 232, 131, 24},
  };
  layout.events = {
      {kSearchBox, Event::Changed, SearchChanged},
      {kKeywordList, Event::Selected, ShowEntry},
      {kReplyList, Event::DoubleClicked, OnReplyDoubleClicked},
      // The dialog keys' Esc (IDCANCEL): stops a reply being sent.
      {IDCANCEL, Event::Clicked, OnEscape},
      {kAddReplyButton, Event::Clicked, AddReply},
      {kDeleteReplyButton, Event::Clicked, DeleteReply},
      {kEditReplyButton, Event::Clicked, EditReply},
      {kClearRepliesButton, Event::Clicked, ClearReplies},
      {kSaveEntryButton, Event::Clicked, SaveEntryClicked},
      {kDeleteEntryButton, Event::Clicked, DeleteEntryClicked},
      {kMakerLabel, Event::MouseDown, OpenHomePage},
      {kProbeTimer, Event::Tick, OnProbeTick},
      {kOptimisationTimer, Event::Tick, OptimisationTick},
      {kMenuExit, Event::Clicked, OnExitMenu},
      {kMenuImport, Event::Clicked, ImportClicked},
      {kMenuExportCsv, Event::Clicked, ExportCsvClicked},
      {kMenuExportThesaurus, Event::Clicked, ExportThesaurusClicked},
      {kMenuRawEditor, Event::Clicked, OpenRawEditor},
      {kMenuRestore, Event::Clicked, OpenRestoreWindow},
      {kMenuSettings, Event::Clicked,
       [](tk::Form& main) {
         OpenSettings(main);
         TeamAddressMayHaveChanged(main);
       }},
      {kTeamCheckTimer, Event::Tick, TeamCheckTick},
      {kMenuOptimisation, Event::Clicked, ToggleOptimisation},
      {kMenuAbout, Event::Clicked, OpenAbout},
      {kTrayShowMain, Event::Clicked, ShowFromTray},
      {kTrayAutoShowHide, Event::Clicked, ToggleAutoShowHide},
      {kTrayExit, Event::Clicked, OnExitMenu},
  };
  layout.menu = {
      {0, 0, "&F.程序"},
      {1, kMenuImport, "导入…"},
      {1, kMenuExportCsv, "导出为 CSV…"},
      {1, kMenuExportThesaurus, "导出为词库文件…"},
      {1, 0, nullptr},
      {1, kMenuExit, "退出"},
      {0, 0, "&C.查看"},
      {1, kMenuRawEditor, "数据库编辑器"},
      {1, kMenuRestore, "恢复备份…"},
      {0, 0, "&T.工具"},
      {1, kMenuSettings, "系统设置"},
      {1, 0, nullptr},
      {1, kMenuOptimisation, "内存优化", true},
      {0, 0, "&H.帮助"},
      {1, kMenuAbout, "关于"},
  };
  // Always reachable, also while auto show/hide keeps the window hidden.
  layout.trayIcon = true;
  layout.trayClicked = ShowFromTray;
  layout.trayMenuOpening = [](tk::Form& form) { form.SetMenuChecked(kTrayAutoShowHide, AutoShowHideStored()); };
  layout.trayMenu = {
      {1, kTrayShowMain, "显示主窗口"},
      {1, kTrayAutoShowHide, "自动显隐", true},
      {1, 0, nullptr},
      {1, kTrayExit, "退出"},
  };
  layout.created = OnCreated;
  layout.shown = OnShown;
  // The keyword list is filled before the window shows: it never stands visible and unanswering.
  layout.createdBeforeShown = true;
  layout.mayClose = OnMayClose;
  layout.typeAhead = KeywordTypedAhead;
  layout.keyDown = SearchKeys;
  return layout;
}

}  // namespace

// Lives for the whole run; the program ends through EndProgram, never by destroying it.
bool LoadMainWindow() {
  static tk::Form* form = new tk::Form(MainWindowLayout());
  SetMainWindow(*form);
  Reads().worker = std::make_unique<tk::Beside>(ReadAtStart);
  return form->Load(nullptr, false);
}

bool ConfirmExit() {
  return tk::MessageBox("退出后本系统将无法继续为您服务，请问是否确定要退出？", 33, "询问", MainWindow().Handle()) ==
         tk::kOk;
}

}  // namespace app
