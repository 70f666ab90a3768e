#include "app/thesaurus/team_thesaurus.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/program/locations.h"
#include "app/program/main_window_ids.h"
#include "app/program/program.h"
#include "app/thesaurus/entry_editing.h"
#include "app/thesaurus/foreign_encoding.h"
#include "app/thesaurus/store.h"
#include "app/thesaurus/thesaurus_model.h"
#include "toolkit/base/caught.h"
#include "toolkit/base/durable_file.h"
#include "toolkit/base/files.h"
#include "toolkit/base/text.h"
#include "toolkit/net/http.h"

namespace app {

namespace {

// The state file: the address, the ETag and the Last-Modified of the copy, one a line, kept
// byte for byte (an INI value would lose an ETag's quotes).
struct CopyState {
  std::string address;
  TeamValidators validators;
};

CopyState ReadState(const std::wstring& statePath) {
  CopyState state;
  const std::string text = tk::ReadWholeFile(statePath);
  std::vector<std::string> lines = SplitLines(text);
  lines.resize(3);
  state.address = lines[0];
  state.validators = {lines[1], lines[2]};
  return state;
}

bool WriteState(const std::wstring& statePath, const CopyState& state) {
  return static_cast<bool>(tk::SaveFileAtomically(
      statePath, state.address + "\r\n" + state.validators.etag + "\r\n" + state.validators.lastModified + "\r\n"));
}

bool SafeLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

TeamCheck Failed(const std::string& why) {
  TeamCheck check;
  check.failure = why;
  return check;
}

std::string HttpFailureText(const tk::HttpResult& r) {
  switch (r.failure) {
    case tk::HttpFailure::BadAddress: return "地址无效";
    case tk::HttpFailure::Unreachable: return "无法连接服务器";
    case tk::HttpFailure::Status: return "服务器返回 " + std::to_string(r.status);
    case tk::HttpFailure::TooLarge: return "文件超过 20 MB";
    case tk::HttpFailure::Redirected: return "被转到其他服务器";
    case tk::HttpFailure::TimedOut: return "超时";
    case tk::HttpFailure::None: break;
  }
  return "未知错误";
}

// The fetched bytes as the thesaurus to show: UTF-8 (a team's file saved by Notepad) in code
// page 936, and refused when it holds no entry at all though it is not empty (an error page).
TeamCheck Accepted(std::string bytes, TeamValidators validators) {
  if (IsForeignUtf8(bytes)) bytes = ConvertUtf8To936(bytes).bytes;
  if (!tk::IsBlank(bytes) && KeywordsOfBytes(bytes).empty()) return Failed("不是词库文件");
  TeamCheck check;
  check.outcome = TeamOutcome::Updated;
  check.bytes = std::move(bytes);
  check.validators = std::move(validators);
  return check;
}

TeamCheck CheckFile(const std::wstring& path, const TeamValidators& known) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return Failed("找不到文件");
  const unsigned long long size = static_cast<unsigned long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  if (size > kTeamThesaurusLimit) return Failed("文件超过 20 MB");
  const unsigned long long written =
      static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
  TeamValidators now{std::to_string(size) + "-" + std::to_string(written), ""};
  if (now.etag == known.etag) {
    TeamCheck check;
    check.outcome = TeamOutcome::Unchanged;
    return check;
  }
  std::string bytes;
  if (!tk::ReadExistingFile(path, &bytes)) return Failed("无法读取文件");
  if (bytes.size() > kTeamThesaurusLimit) return Failed("文件超过 20 MB");
  return Accepted(std::move(bytes), std::move(now));
}

TeamCheck CheckWeb(const std::string& url, const TeamValidators& known) {
  tk::HttpOptions options;
  options.maxBody = kTeamThesaurusLimit;
  options.deadline = GetTickCount64() + kTeamCheckTimeMs;
  options.ifNoneMatch = known.etag;
  options.ifModifiedSince = known.lastModified;
  tk::HttpResult r = tk::HttpFetch(url, options);
  if (!r.ok()) return Failed(HttpFailureText(r));
  if (r.NotModified()) {
    TeamCheck check;
    check.outcome = TeamOutcome::Unchanged;
    return check;
  }
  return Accepted(std::move(r.body), {r.etag, r.lastModified});
}

std::string Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u", t.wHour, t.wMinute);
  return text;
}

}  // namespace

bool IsWebAddress(const std::string& address) {
  auto starts = [&](const char* scheme) {
    const size_t n = std::strlen(scheme);
    if (address.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

TeamCheck CheckTeamThesaurus(const std::string& address, const TeamValidators& known) {
  if (tk::IsBlank(address)) return Failed("未设置");
  return IsWebAddress(address) ? CheckWeb(address, known) : CheckFile(tk::WideFrom936(address), known);
}

TeamCopy TeamCopyIn(const std::wstring& dataFolder) {
  return {dataFolder + L"\\TeamThesaurus.db", dataFolder + L"\\TeamThesaurus.state"};
}

bool HoldsCopyOf(const TeamCopy& copy, const std::string& address) {
  return GetFileAttributesW(copy.copyPath.c_str()) != INVALID_FILE_ATTRIBUTES &&
         ReadState(copy.statePath).address == address;
}

TeamValidators KnownValidators(const TeamCopy& copy, const std::string& address) {
  return HoldsCopyOf(copy, address) ? ReadState(copy.statePath).validators : TeamValidators{};
}

bool KeepTeamCopy(const TeamCopy& copy, const std::string& address, const TeamCheck& check) {
  if (check.outcome != TeamOutcome::Updated || !SafeLine(address)) return false;
  TeamValidators validators = check.validators;
  if (!SafeLine(validators.etag) || !SafeLine(validators.lastModified)) validators = {};
  // The validators go first as blank: a copy whose validators were not written is fetched
  // again in full rather than taken for another version.
  if (!WriteState(copy.statePath, {address, {}})) return false;
  if (!tk::SaveFileAtomically(copy.copyPath, check.bytes)) return false;
  return WriteState(copy.statePath, {address, validators});
}

std::string TeamStatusText(const TeamCheck& check, bool haveCopy, size_t entries, const std::string& at) {
  const std::string count = std::to_string(entries) + " 个词条";
  switch (check.outcome) {
    case TeamOutcome::Updated: return "团队词库：" + count + "，" + at + " 已更新";
    case TeamOutcome::Unchanged: return "团队词库：" + count + "，" + at + " 检查无变化";
    case TeamOutcome::Failed: break;
  }
  if (haveCopy) return "团队词库 " + at + " 检查失败（" + check.failure + "），仍使用上次的副本（" + count + "）";
  return "团队词库 " + at + " 检查失败（" + check.failure + "）";
}

// ---- The main window's part ------------------------------------------------------------

namespace {

std::string address;                  // the configured one, as last read
std::atomic<bool> checking{false};    // a check is running on its worker
bool haveCopy = false;

struct Job {
  std::string address;
  TeamValidators known;
  TeamCopy copy;
};

TeamCopy Copy() { return TeamCopyIn(UserFile(L"data")); }

void ShowCopy(tk::Form& main) {
  TeamThesaurus().Load(haveCopy ? Copy().copyPath : std::wstring());
  TeamThesaurusChanged(main);
}

void Finished(const std::string& checked, const TeamCheck& check, bool kept) {
  checking = false;
  tk::Form& main = MainWindow();
  if (checked != address) {  // the address changed meanwhile: check the new one
    TeamCheckTick(main);
    return;
  }
  if (check.outcome == TeamOutcome::Updated) {
    if (kept) {
      haveCopy = true;
      ShowCopy(main);
    } else {
      TeamCheck failed;
      failed.failure = "无法保存副本";
      main.SetText(kTeamStatusLabel, TeamStatusText(failed, haveCopy, TeamThesaurus().Keywords().size(), Now()));
      return;
    }
  }
  main.SetText(kTeamStatusLabel, TeamStatusText(check, haveCopy, TeamThesaurus().Keywords().size(), Now()));
}

DWORD WINAPI RunCheck(void* parameter) {
  std::unique_ptr<Job> job(static_cast<Job*>(parameter));
  try {
    TeamCheck check = CheckTeamThesaurus(job->address, job->known);
    const bool kept = check.outcome == TeamOutcome::Updated && KeepTeamCopy(job->copy, job->address, check);
    check.bytes.clear();  // the copy on disk is what the window loads
    MainWindow().Post([address = job->address, check, kept] { Finished(address, check, kept); });
  } catch (...) {
    tk::RecordCaught("team thesaurus check");
    checking = false;
  }
  return 0;
}

std::string ConfiguredAddress() {
  std::string a = tk::IniRead(ConfigFile(), kConfigSection, kTeamThesaurusSetting);
  const size_t first = a.find_first_not_of(" \t"), last = a.find_last_not_of(" \t");
  return first == std::string::npos ? std::string() : a.substr(first, last - first + 1);
}

}  // namespace

void TeamCheckTick(tk::Form& main) {
  if (address.empty() || checking.exchange(true)) return;
  const std::string configured = address;
  auto* job = new Job{configured, {}, Copy()};
  job->known = haveCopy ? KnownValidators(job->copy, configured) : TeamValidators{};
  tk::Handle thread(CreateThread(nullptr, 0, RunCheck, job, 0, nullptr));
  if (!thread) {
    delete job;
    checking = false;
  }
}

namespace {

// Shows the copy of the configured address, if one is held, and checks the address at once.
void Begin(tk::Form& main) {
  const TeamCopy copy = Copy();
  haveCopy = !address.empty() && HoldsCopyOf(copy, address);
  ShowCopy(main);
  if (address.empty()) {
    main.SetText(kTeamStatusLabel, "");
    main.SetTimerPeriod(kTeamCheckTimer, 0);
    return;
  }
  main.SetText(kTeamStatusLabel, haveCopy ? "团队词库：正在检查（先显示上次的副本）" : "团队词库：正在下载");
  main.SetTimerPeriod(kTeamCheckTimer, kTeamCheckPeriodMs);
  TeamCheckTick(main);
}

}  // namespace

void StartTeamThesaurus(tk::Form& main) {
  address = ConfiguredAddress();
  if (address.empty()) return;  // the window as it always was
  Begin(main);
}

void TeamAddressMayHaveChanged(tk::Form& main) {
  const std::string configured = ConfiguredAddress();
  if (configured == address) return;
  address = configured;
  Begin(main);
}

}  // namespace app
