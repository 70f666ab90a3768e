#include "updater/flow/update_messages.h"

#include <windows.h>
#include <wininet.h>

#include "protocol/task_states.h"

namespace updater {

std::string DownloadFailureText(int32_t failCode) {
  const std::string code = "（" + std::to_string(failCode) + "）";
  if (failCode == 404 || failCode == 410) return "下载失败：服务器上没有更新包" + code;
  if (failCode >= 400 && failCode < 500) return "下载失败：服务器拒绝了下载请求" + code;
  if (failCode >= 500 && failCode < 600) return "下载失败：服务器出错" + code;
  if (failCode == xl::kFailSizeMismatch) return "下载失败：更新包的大小与更新信息不符，已删除";
  if (failCode == xl::kFailDeadline) return "下载失败：下载时间超过限制，已停止";
  switch (failCode) {
    case ERROR_INTERNET_TIMEOUT: return "下载失败：30秒内没有收到数据，下载已停止";
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_NAME_NOT_RESOLVED: return "下载失败：无法连接更新服务器";
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET: return "下载失败：连接中断";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::string("下载失败：") + kNoSpace;
    case ERROR_HTTP_REDIRECT_FAILED: return "下载失败：更新包被转到其他服务器，已拒绝";
    default: return "下载失败" + code;
  }
}

std::string SkippedEntriesText(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string text = "未安装不安全的文件：";
  for (size_t i = 0; i < names.size(); ++i) text += (i ? "、" : "") + names[i];
  return text;
}

}  // namespace updater
