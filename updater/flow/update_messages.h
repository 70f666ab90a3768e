#pragma once
// What the updater window tells the user when it installs nothing. The refusals are caption
// suffixes after the base title; a failed download keeps " [ 已取消 ]" as its caption and
// names the reason in the footer label.
#include <cstdint>
#include <string>
#include <vector>

namespace updater {

inline constexpr char kNoKeyRefusal[] = " [ 本版本未配置更新签名公钥，不提供更新 ]";
inline constexpr char kUnreachableRefusal[] = " [ 无法获取更新信息，未下载 ]";
inline constexpr char kUnsignedRefusal[] = " [ 更新信息签名无效，未下载 ]";
inline constexpr char kBadVersionRefusal[] = " [ 更新信息中的版本号无效，未下载 ]";
inline constexpr char kNotNewerRefusal[] = " [ 提供的版本不比当前版本新，未下载 ]";
inline constexpr char kNoDigestRefusal[] = " [ 更新信息缺少有效的Sha256校验值，未下载 ]";
inline constexpr char kNoSizeRefusal[] = " [ 更新信息缺少有效的大小，未下载 ]";
inline constexpr char kNoExpiryRefusal[] = " [ 更新信息缺少有效期，未下载 ]";
inline constexpr char kExpiredRefusal[] = " [ 更新信息已过期，未下载 ]";
inline constexpr char kOlderThanSeenRefusal[] = " [ 更新信息比以前见过的旧，未下载 ]";
inline constexpr char kForeignAddressRefusal[] = " [ 更新包不在更新服务器上，未下载 ]";
inline constexpr char kBadNameRefusal[] = " [ 更新包地址无效，未下载 ]";
inline constexpr char kEngineRefusal[] = " [ 下载引擎拒绝了该下载任务，未下载 ]";
inline constexpr char kDamagedRefusal[] = " [ 更新包已损坏，未安装 ]";
inline constexpr char kTooLargeUnpacked[] = "更新包解压后超过声明的大小";
// A release whose program does not start, or does not carry the announced version: the old
// binaries are put back and the old program started.
inline constexpr char kRolledBack[] = "新版本无法启动，已恢复原版本";
inline constexpr char kNoSpace[] = "磁盘空间不足";
// A program folder that cannot be written (Program Files for a standard user): the caption's
// state and the footer's explanation.
inline constexpr char kUnwritableRefusal[] = " [ 程序文件夹不可写，未下载 ]";
inline constexpr char kUnwritableNotice[] = "程序文件夹不可写，无法安装更新：请以管理员身份运行后再更新。";

// The footer's text for a download the engine ended with this failure code.
std::string DownloadFailureText(int32_t failCode);

// The footer's text naming the package entries that were not installed because their names
// could reach outside the program folder; empty when there were none.
std::string SkippedEntriesText(const std::vector<std::string>& names);

}  // namespace updater
