#include "app/thesaurus/raw_editor.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <utility>

#include <ILoader.h>
#include <Scintilla.h>

#include "app/info/about_help.h"
#include "app/program/locations.h"
#include "app/program/program.h"
#include "app/thesaurus/backups.h"
#include "app/thesaurus/editor_text.h"
#include "app/thesaurus/entry_editing.h"
#include "app/thesaurus/piecewise_text.h"
#include "app/thesaurus/store.h"
#include "app/thesaurus/thesaurus_model.h"
#include "toolkit/base/beside.h"
#include "toolkit/base/caught.h"
#include "toolkit/ui/dialogs.h"
#include "toolkit/base/durable_file.h"
#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"
#include "toolkit/base/text.h"
#include "toolkit/ui/wait_pumped.h"

namespace app {

namespace {

using tk::Event;
using tk::Kind;

// The raw editor always works on the thesaurus of the shipped configuration.
std::wstring ThesaurusFile() { return UserFile(L"data\\Thesaurus.db"); }
std::wstring WorkingCopy() { return UserFile(L"data\\Thesaurus.ini"); }

constexpr UINT kStopIcon = 16;
constexpr char kOpenFailed[] = "无法打开数据库编辑器。";
constexpr UINT kQuestionYesNoCancel = 35;

LRESULT Call(tk::Form& editor, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessageW(editor.Item(kEditorText), message, wParam, lParam);
}

// The face name of the system's message font in UTF-8, as Scintilla takes font names.
std::string MessageFontName() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return {};
  return tk::ToUtf8(metrics.lfMessageFont.lfFaceName);
}

// Scintilla answers WM_GETTEXT in UTF-16, as its window is a Unicode one, but takes the text
// of WM_SETTEXT as document bytes; convert it, so that the text area takes WM_SETTEXT as an
// edit box does (tools that read and write window texts, the tests). Input methods that
// deliver WM_IME_CHAR type their characters as WM_CHAR.
LRESULT CALLBACK TextAreaProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
  try {
    if (message == WM_SETTEXT && lParam) {
      const std::string text = tk::ToUtf8(reinterpret_cast<const wchar_t*>(lParam));
      SendMessageW(hwnd, SCI_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
      return TRUE;
    }
    // Scintilla leaves WM_IME_CHAR to the "A" default handling, which splits the UTF-16 unit
    // of this Unicode window into two bytes; it is one character, typed where it comes.
    if (message == WM_IME_CHAR) return DefSubclassProc(hwnd, WM_CHAR, wParam, lParam);
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, TextAreaProc, id);
  } catch (...) {
    tk::RecordCaught("raw editor text area");
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// Lines wrapped at words as in an edit box, no margins, drawn with GDI (DirectWrite draws
// nothing under some systems' drivers).
void SetUpTextArea(tk::Form& editor) {
  Call(editor, SCI_SETTECHNOLOGY, SC_TECHNOLOGY_DEFAULT);
  const std::string font = MessageFontName();
  if (!font.empty()) Call(editor, SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<LPARAM>(font.c_str()));
  Call(editor, SCI_STYLESETSIZE, STYLE_DEFAULT, 9);
  Call(editor, SCI_STYLECLEARALL);
  Call(editor, SCI_SETWRAPMODE, SC_WRAP_WORD);
  Call(editor, SCI_SETHSCROLLBAR, 0);
  for (int margin = 0; margin < 5; ++margin) Call(editor, SCI_SETMARGINWIDTHN, margin, 0);
}

// What goes with the text area's document, set again whenever it takes a document: UTF-8,
// which Scintilla draws and measures with the system's UTF-16 text functions, the same text on
// every system, whatever its ANSI code page (in a code page of its own the editor would draw
// with the system's "A" text functions, which read bytes in the system's code page). The
// file's bytes come in through a lossless mapping (editor_text.h); the bytes code page 936
// does not define show as Scintilla shows bytes that are no UTF-8, "x81" (a new document
// brings back Scintilla's own representations). Lines end in CR LF.
void SetUpDocument(tk::Form& editor) {
  Call(editor, SCI_SETCODEPAGE, SC_CP_UTF8);
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string character = EditorTextFrom936(std::string(1, static_cast<char>(byte)));
    if (character.size() != 3 || BytesFromEditorText(character).bytes != std::string(1, static_cast<char>(byte)))
      continue;  // a byte the code page maps to a character of its own
    char shown[4];
    std::snprintf(shown, sizeof shown, "x%02X", byte);
    Call(editor, SCI_SETREPRESENTATION, reinterpret_cast<WPARAM>(character.c_str()), reinterpret_cast<LPARAM>(shown));
  }
  Call(editor, SCI_SETEOLMODE, SC_EOL_CRLF);
}

// The text just loaded is where the editor starts: nothing to undo, unmodified, the caret at the top.
void StartAtLoadedText(tk::Form& editor) {
  Call(editor, SCI_SETUNDOCOLLECTION, 1);
  Call(editor, SCI_EMPTYUNDOBUFFER);
  Call(editor, SCI_SETSAVEPOINT);
  Call(editor, SCI_GOTOPOS, 0);
}

// The editor's text (EditorTextFrom936) into the text area, zero bytes included.
void LoadEditorText(tk::Form& editor, const std::string& text) {
  Call(editor, SCI_SETUNDOCOLLECTION, 0);
  Call(editor, SCI_CLEARALL);
  Call(editor, SCI_APPENDTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  StartAtLoadedText(editor);
}

// The whole file into the text area.
void LoadText(tk::Form& editor, const std::string& bytes) { LoadEditorText(editor, EditorTextFrom936(bytes)); }

// The text area's whole content (UTF-8), zero bytes included.
std::string EditorText(tk::Form& editor) {
  const size_t length = static_cast<size_t>(Call(editor, SCI_GETLENGTH));
  if (length == 0) return {};
  std::string buffer(length + 1, '\0');
  Call(editor, SCI_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(&buffer[0]));
  buffer.resize(length);
  return buffer;
}

// A Scintilla document being filled away from the text area; released unless the text area took it.
struct ReleaseLoader {
  void operator()(Scintilla::ILoader* loader) const { loader->Release(); }
};
using Loader = std::unique_ptr<Scintilla::ILoader, ReleaseLoader>;

// A document of `room` bytes that a thread may fill while the window is made. Only a Scintilla
// window makes one: a message-only one, made for it (`maker`, which the caller destroys once
// the editor is up: a Scintilla window's end takes a few milliseconds). Without styles: the
// editor styles nothing, and a style byte beside every byte of text would double the document.
// Null where it could not be made (no memory for the room).
Loader MakeLoader(size_t room, tk::WindowHandle* maker) {
  maker->reset(CreateWindowExW(0, L"Scintilla", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr));
  if (!*maker) return nullptr;
  return Loader(reinterpret_cast<Scintilla::ILoader*>(
      SendMessageW(maker->get(), SCI_CREATELOADER, room, SC_DOCUMENTOPTION_STYLES_NONE)));
}

// The pieces of the editor's text are about this long: the first is ready for the document
// soon after the start, and the threads meet once a piece.
constexpr size_t kTextPiece = 256 * 1024;

// The thesaurus as the editor took it: whether it existed and the digest of its content, so
// that a save sees what another program changed meanwhile. The working copy, the digest and
// the editor's text are made from the bytes on threads of their own while the window is made,
// hidden: the text's pieces by two threads, each handed in order to the document (`loader`) by
// a third. The text area takes that document whole or the editor does not open (`loaded`); the
// window shows only once the copy is proven whole (copyError 0), and only a save needs the
// digest, so it is awaited there (OpenedDigest).
struct OpenedThesaurus {
  bool present = false;
  std::string bytes;
  std::string digest;
  std::unique_ptr<PiecewiseText> text;
  tk::WindowHandle loaderMaker;
  Loader loader;
  size_t filled = 0;  // bytes of text the document took
  bool fillFailed = false;
  bool loaded = false;
  DWORD copyError = ERROR_SUCCESS;
  std::unique_ptr<tk::Beside> digesting, converting[2], filling, copying;
};
OpenedThesaurus opened;

// On the filling thread: the text's pieces into the document, in order.
void FillDocument() {
  std::string piece;
  while (opened.text->Next(&piece)) {
    if (opened.loader->AddData(piece.data(), static_cast<Sci_Position>(piece.size())) != SC_STATUS_OK) {
      opened.fillFailed = true;
      opened.text->Stop();
      return;
    }
    opened.filled += piece.size();
  }
}

// The editor's text into its text area, whole or not at all: the document filled beside the
// window's making or, where no document could be made for it, the pieces appended here.
bool TakeText(tk::Form& editor) {
  try {
    size_t size = 0;
    if (opened.loader) {
      opened.filling->Join();
      opened.filling.reset();
      if (opened.fillFailed) return false;
      void* document = opened.loader.release()->ConvertToDocument();
      Call(editor, SCI_SETDOCPOINTER, 0, reinterpret_cast<LPARAM>(document));
      Call(editor, SCI_RELEASEDOCUMENT, 0, reinterpret_cast<LPARAM>(document));
      size = opened.filled;
    } else {
      Call(editor, SCI_SETUNDOCOLLECTION, 0);
      Call(editor, SCI_CLEARALL);
      std::string piece;
      while (opened.text->Next(&piece)) {
        Call(editor, SCI_APPENDTEXT, piece.size(), reinterpret_cast<LPARAM>(piece.data()));
        size += piece.size();
      }
    }
    SetUpDocument(editor);
    StartAtLoadedText(editor);
    // Scintilla answers a lack of memory by leaving the text as it was: a cut text must never be saved.
    return static_cast<size_t>(Call(editor, SCI_GETLENGTH)) == size;
  } catch (...) {
    tk::RecordCaught("raw editor text");
    return false;
  }
}

const std::string& OpenedDigest() {
  if (opened.digesting) {
    opened.digesting->Join();
    opened.digesting.reset();
    std::string().swap(opened.bytes);
  }
  return opened.digest;
}

// The thesaurus file as it is now; false when it exists but cannot be read.
bool ReadThesaurus(bool* present, std::string* bytes) {
  *present = GetFileAttributesW(ThesaurusFile().c_str()) != INVALID_FILE_ATTRIBUTES;
  return tk::ReadExistingFile(ThesaurusFile(), bytes);
}

void EditorCreated(tk::Form& editor) {
  editor.SetCursor(0, windowCursor);
  for (int id : {kEditorText, kEditorHelpLink, kEditorSave, kEditorCancel}) editor.SetCursor(id, controlCursor);
  editorWorkPath = WorkingCopy();
  SetUpTextArea(editor);
  opened.loaded = TakeText(editor);
  if (!opened.loaded) {
    editor.Close();  // never shown: OpenRawEditor says why
    return;
  }
  // Last: under Wine a subclassed window asks the Wine server for its subclass's data at every
  // message, which makes each of the set-up's few hundred messages cost a round trip.
  SetWindowSubclass(editor.Item(kEditorText), TextAreaProc, 1, 0);
  // The bytes stay until the digest is taken; then they go.
  if (opened.copying) {
    opened.copying->Join();
    opened.copying.reset();
    if (opened.copyError) editor.Close();  // never shown: OpenRawEditor says why
  }
}

void ShowError(tk::Form& editor, const char* text) { tk::MessageBox(text, kStopIcon, "Error", editor.Handle()); }

// Another program changed the thesaurus since the editor took it: the user chooses.
enum class Answer { Overwrite, Reload, Cancel };
Answer AskAboutChange(tk::Form& editor) {
  const int answer = tk::MessageBox(kChangedMeanwhile, kQuestionYesNoCancel, "询问", editor.Handle());
  return answer == tk::kYes ? Answer::Overwrite : answer == tk::kNo ? Answer::Reload : Answer::Cancel;
}

// The working copy takes the thesaurus's place in one step, so that a failure at any moment
// leaves either the old or the new thesaurus whole; on failure the editor stays open with
// the user's text.
void SaveClicked(tk::Form& editor) {
  if (!tk::CheckWritable(ThesaurusFile())) {
    ShowError(editor, kThesaurusNotWritable);
    return;
  }
  // A character the thesaurus's code page cannot hold would be lost in the file: show it to
  // the user instead of saving.
  const EditorBytes text = BytesFromEditorText(EditorText(editor));
  if (!text) {
    Call(editor, SCI_SETSEL, text.unsavableAt, text.unsavableAt + text.unsavable.size());
    Call(editor, SCI_SCROLLCARET);
    ShowError(editor, kUnsavableCharacter);
    SetFocus(editor.Item(kEditorText));
    return;
  }
  // Nothing is written before the user has answered about another program's change.
  bool present = false;
  std::string current;
  if (!ReadThesaurus(&present, &current)) {
    ShowError(editor, kThesaurusNotWritable);
    return;
  }
  std::string digest = ContentDigest(current);
  if (present != opened.present || digest != OpenedDigest()) {
    switch (AskAboutChange(editor)) {
      case Answer::Cancel: return;
      case Answer::Reload:
        LoadText(editor, current);
        opened.present = present;
        opened.digest = std::move(digest);
        return;
      case Answer::Overwrite:
        opened.present = present;
        opened.digest = std::move(digest);
        break;
    }
  }
  std::string().swap(current);
  tk::DeleteFileAt(editorWorkPath);
  if (DWORD error = WriteWorkingCopy(WorkingCopy(), text.bytes)) {
    tk::DeleteFileAt(WorkingCopy());  // no cut copy stays behind
    ShowError(editor, IsDiskFull(error) ? kSaveDiskFull : "无法写入词库的工作副本，词库未作修改。");
    return;
  }
  tk::WaitPumped(100, 1, 0);
  DWORD backupError = 0;
  if (!BackUpThesaurus(ThesaurusFile(), &backupError)) {
    ShowError(editor, IsDiskFull(backupError) ? kBackupDiskFull : "无法备份词库，词库未作修改。");
    return;
  }
  tk::WaitPumped(100, 1, 0);
  // A change in the last moments (during the waits) is asked about as well.
  if (!ReadThesaurus(&present, &current) || present != opened.present || ContentDigest(current) != OpenedDigest()) {
    SaveClicked(editor);
    return;
  }
  if (!ReplaceThesaurusFile(editorWorkPath, ThesaurusFile())) {
    ShowError(editor, "无法替换词库文件，词库未作修改。");
    return;
  }
  tk::WaitPumped(100, 1, 0);
  ReloadKeywordList();
  editor.Close();
}

void CancelClicked(tk::Form& editor) {
  tk::DeleteFileAt(editorWorkPath);
  editor.Close();
}

void HelpPressed(tk::Form&) { OpenHelp(); }

}  // namespace

void RemoveThesaurusLeftovers() {
  RemoveLeftovers(ThesaurusFile(), WorkingCopy());
  if (thesaurusPath != ThesaurusFile()) RemoveLeftovers(thesaurusPath, L"");
}

void OpenRawEditor(tk::Form& main) {
  static const bool registered = Scintilla_RegisterClasses(GetModuleHandleW(nullptr)) != 0;
  if (!registered) {
    tk::MessageBox(kOpenFailed, kStopIcon, "Error", main.Handle());
    return;
  }
  // A UTF-8 thesaurus the user chose not to convert is only read: the editor would mix in
  // code page 936.
  if (LoadedThesaurus().ForeignEncoding() && LoadedThesaurus().Path() == ThesaurusFile()) {
    tk::MessageBox(kForeignThesaurusReadOnly, kStopIcon, "Error", main.Handle());
    return;
  }
  // The editor shows only on a working copy proven to be the whole thesaurus.
  bool present = false;
  std::string bytes;
  if (!ReadThesaurus(&present, &bytes)) {
    tk::MessageBox("无法读取词库文件，数据库编辑器未打开。", kStopIcon, "Error", main.Handle());
    return;
  }
  // No thesaurus: a working copy left from an earlier opening is shown; saving creates it.
  if (!present) tk::ReadExistingFile(WorkingCopy(), &bytes);
  // Every Scintilla window initialises OLE for its thread and ends it when it goes: held for the
  // opening, the windows made for it (the loader's, the text area) find it ready (under Wine a
  // first initialisation takes several milliseconds) and leave it.
  struct Ole {
    const HRESULT initialised = OleInitialize(nullptr);
    ~Ole() {
      if (SUCCEEDED(initialised)) OleUninitialize();
    }
  } ole;
  // Whatever way the opening ends, its threads are done and its bytes let go with it.
  struct Settle {
    ~Settle() {
      if (opened.text) opened.text->Stop();
      for (auto& converting : opened.converting) converting.reset();
      opened.filling.reset();
      opened.digesting.reset();
      opened.copying.reset();
      opened.loader.reset();
      opened.loaderMaker.reset();
      opened.text.reset();
      std::string().swap(opened.bytes);
    }
  } settle;
  opened.present = present;
  opened.digest.clear();
  opened.copyError = ERROR_SUCCESS;
  opened.filled = 0;
  opened.fillFailed = opened.loaded = false;
  opened.bytes = std::move(bytes);
  opened.text = std::make_unique<PiecewiseText>(opened.bytes, kTextPiece);
  for (size_t i = 0; i < std::size(opened.converting) && i + 1 < opened.text->Pieces(); ++i)
    opened.converting[i] = std::make_unique<tk::Beside>([] { opened.text->Convert(); });
  if (present) opened.digesting = std::make_unique<tk::Beside>([] { opened.digest = ContentDigest(opened.bytes); });
  if (present)
    opened.copying = std::make_unique<tk::Beside>([] { opened.copyError = WriteWorkingCopy(WorkingCopy(), opened.bytes); });
  opened.loader = MakeLoader(EditorTextSizeEstimate(opened.bytes), &opened.loaderMaker);
  if (opened.loader) opened.filling = std::make_unique<tk::Beside>(FillDocument);
  tk::FormLayout layout;
  layout.caption = "数据库编辑器";
  layout.width = 340;
  layout.height = 357;
  layout.controls = {
      {kEditorText, Kind::Custom, "", -1, 0, 336, 272, 0, tk::kVScroll, "Scintilla"},
      {kEditorSave, Kind::PushButton, "修改", 144, 288, 80, 24},
      {kEditorCancel, Kind::PushButton, "取消", 240, 288, 80, 24},
      {kEditorHelpLink, Kind::LinkLabel, "帮助文件", 9, 296, 56, 24, 0, tk::kNoAddress},
  };
  layout.events = {
      {kEditorSave, Event::Clicked, SaveClicked},
      {kEditorCancel, Event::Clicked, CancelClicked},
      {kEditorHelpLink, Event::MouseDown, HelpPressed},
  };
  layout.created = EditorCreated;
  layout.createdBeforeShown = true;
  tk::Form editor(std::move(layout));
  editor.Load(main.Handle(), true);
  if (opened.copying) {
    opened.copying->Join();  // the window could not be made: the copy is awaited all the same
    opened.copying.reset();
  }
  if (DWORD error = opened.copyError) {
    tk::DeleteFileAt(WorkingCopy());
    tk::MessageBox(IsDiskFull(error) ? kOpenDiskFull : "无法建立词库的工作副本，数据库编辑器未打开。",
                   kStopIcon, "Error", main.Handle());
  } else if (!opened.loaded) {
    if (present) tk::DeleteFileAt(WorkingCopy());  // the copy made for this opening; an earlier one stays
    tk::MessageBox(kOpenFailed, kStopIcon, "Error", main.Handle());
  }
}

}  // namespace app
