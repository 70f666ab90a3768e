// The floor of the start-up benchmark: a bare program that does the program's start-up work
// with the least machinery. It reads the thesaurus its working folder holds
// (data\Thesaurus.db), takes the section names out of it, fills a list box with them (redraw
// off, storage reserved) and only then shows its one window, its erasing left to the event
// loop as the program's is; with no thesaurus it shows an empty list.
#include <windows.h>

#include <string>
#include <vector>

namespace {

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(h, m, w, l);
}

std::string ReadFileBytes(const wchar_t* path) {
  std::string bytes;
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size{};
  GetFileSizeEx(f, &size);
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  if (!bytes.empty() && !ReadFile(f, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
  bytes.resize(got);
  CloseHandle(f);
  return bytes;
}

// The text between "[" and the last "]" of every line that starts with "[", as UTF-16.
std::vector<std::wstring> SectionNames(const std::string& bytes) {
  std::vector<std::wstring> names;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    if (bytes[at] == '[') {
      size_t close = bytes.rfind(']', end);
      if (close != std::string::npos && close > at) {
        int n = MultiByteToWideChar(936, 0, bytes.data() + at + 1, static_cast<int>(close - at - 1), nullptr, 0);
        std::wstring name(static_cast<size_t>(n), L'\0');
        if (n) MultiByteToWideChar(936, 0, bytes.data() + at + 1, static_cast<int>(close - at - 1), &name[0], n);
        names.push_back(std::move(name));
      }
    }
    at = end + 1;
  }
  return names;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"BareWindow";
  RegisterClassW(&wc);
  HWND w = CreateWindowW(L"BareWindow", L"Bare window", WS_OVERLAPPEDWINDOW, 100, 100, 516, 314, nullptr, nullptr,
                         instance, nullptr);
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 16, 18, 219, 133,
                              w, nullptr, instance, nullptr);
  const std::vector<std::wstring> names = SectionNames(ReadFileBytes(L"data\\Thesaurus.db"));
  size_t units = 0;
  for (const std::wstring& n : names) units += n.size() + 1;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_INITSTORAGE, names.size(), units * sizeof(wchar_t));
  for (const std::wstring& n : names) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  // Shown as the program shows its window: the erasing is left to the event loop, so that the
  // window answers as soon as it is visible (ShowWindow would erase it before returning).
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_DEFERERASE);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
