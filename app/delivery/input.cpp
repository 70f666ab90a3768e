#include "app/delivery/delivery.h"
#include "app/delivery/post_sink.h"
#include "toolkit/base/text.h"

namespace app {

namespace {

void SystemKeyEvents(const std::vector<KeyStroke>& strokes) {
  std::vector<INPUT> inputs(strokes.size());
  for (size_t i = 0; i < strokes.size(); ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = strokes[i].virtualKey;
    inputs[i].ki.dwFlags = strokes[i].flags;
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

KeyEventSink keyEventSink = SystemKeyEvents;

}  // namespace

SendOutcome PostFailure(DWORD error) {
  SendOutcome outcome;
  outcome.error = error;
  switch (error) {
    case ERROR_INVALID_WINDOW_HANDLE: outcome.stop = SendStop::kWindowGone; break;
    case ERROR_ACCESS_DENIED: outcome.stop = SendStop::kAccessDenied; break;
    case ERROR_NOT_ENOUGH_QUOTA: outcome.stop = SendStop::kNotResponding; break;
    default: outcome.stop = SendStop::kPostFailed; break;
  }
  return outcome;
}

std::string SendStopText(const SendOutcome& outcome) {
  switch (outcome.stop) {
    case SendStop::kNone: return {};
    case SendStop::kWindowGone:
      return "聊天窗口在发送途中关闭了（或已不是聊天窗口），回复没有发完，也没有发到别的窗口。";
    case SendStop::kAccessDenied:
      return "无法向聊天窗口输入：它以比本程序更高的权限运行（例如“以管理员身份运行”），"
             "系统拒绝了输入。请以相同的权限运行本程序后再试。";
    case SendStop::kNotResponding: return "聊天窗口没有响应，回复没有发完，也没有按发送键。";
    case SendStop::kNotInFront:
      return "聊天窗口不在最前面，没有按下发送键（Ctrl+Enter）。请点一下聊天窗口后再试。";
    case SendStop::kMinimised:
      return "聊天窗口最小化了，没能把它还原，没有按下发送键（Ctrl+Enter）。回复已输入，请打开聊天窗口后自己按发送键。";
    case SendStop::kKeyNotTaken:
      return "发送键没有送达：聊天窗口没有及时接收发送键。回复已输入，可能还没有发出，请到聊天窗口查看，需要时自己按发送键。";
    case SendStop::kStopped: return "已停止发送：已输入的部分留在聊天窗口里，没有按发送键。";
    case SendStop::kPostFailed: break;
  }
  return "无法向聊天窗口输入（系统错误 " + std::to_string(outcome.error) + "），回复没有发完。";
}

KeyEventSink SetKeyEventSink(KeyEventSink sink) {
  KeyEventSink previous = keyEventSink;
  keyEventSink = sink ? sink : SystemKeyEvents;
  return previous;
}

void ActivateWindow(HWND window) {
  DWORD own = GetCurrentThreadId();
  DWORD target = GetWindowThreadProcessId(window, nullptr);
  AttachThreadInput(target, own, TRUE);
  SetActiveWindow(window);
  AttachThreadInput(target, own, FALSE);
}

std::string AnsiWindowBytes(const std::string& text, UINT codePage) {
  if (codePage == CP_ACP) codePage = GetACP();
  if (codePage == tk::kCodePage936 || text.empty()) return text;
  const std::wstring wide = tk::WideFrom936(text);
  const int size = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                       nullptr);
  if (size <= 0) return text;
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &bytes[0], size, nullptr, nullptr);
  return bytes;
}

std::vector<WPARAM> CharacterUnits(const std::string& text, bool unicode, UINT codePage) {
  std::vector<WPARAM> units;
  if (!unicode) {
    const std::string bytes = AnsiWindowBytes(text, codePage);
    units.reserve(bytes.size());
    for (unsigned char byte : bytes) units.push_back(byte);
    return units;
  }
  const std::wstring wide = tk::WideFrom936(text);
  units.reserve(wide.size());
  for (wchar_t unit : wide) units.push_back(static_cast<WPARAM>(unit));
  return units;
}

UINT KeyMessageFor(int kind, int plain, int system) {
  const UINT up = system != 0 ? WM_SYSKEYUP : WM_KEYUP;
  if (kind == 1 || plain == 0) return WM_CHAR;
  if (kind == 2 || kind == 3 || kind == 5) return up - 1;
  if (kind == 4) return up;
  return 0;
}

SendOutcome PostKey(const ChatTarget& target, int virtualKey, int kind, int plain, int system) {
  UINT message = KeyMessageFor(kind, plain, system);
  if (message == 0) return {};
  if (!PostToChatWindow(target.window, IsWindowUnicode(target.window) != FALSE, message,
                        static_cast<WPARAM>(virtualKey), 0))
    return PostFailure(GetLastError());
  return {};
}

void PressKeys(int key, int modifier1, int modifier2, int modifier3) {
  std::vector<KeyStroke> strokes;
  for (DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
    if (modifier3 != 0) strokes.push_back({static_cast<BYTE>(modifier3), flags});
    if (modifier2 != 0) strokes.push_back({static_cast<BYTE>(modifier2), flags});
    strokes.push_back({static_cast<BYTE>(modifier1), flags});
    strokes.push_back({static_cast<BYTE>(key), flags});
  }
  keyEventSink(strokes);
}

}  // namespace app
