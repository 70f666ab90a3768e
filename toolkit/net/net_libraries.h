#pragma once
// WinINet and BCrypt, loaded at their first use (toolkit/base/system_library.h): the program
// starts without them, and the update check, the only work that needs them early, runs on
// a worker once the main window is up. Called as tk::wininet::InternetOpenW(...) and so on.
#include <windows.h>

#include <bcrypt.h>
#include <wininet.h>

#include "toolkit/base/handle.h"
#include "toolkit/base/system_library.h"

namespace tk {

inline SystemLibrary wininetLibrary{L"wininet.dll"};
inline SystemLibrary bcryptLibrary{L"bcrypt.dll"};

namespace wininet {
template <typename Function>
using Call = const SystemFunction<Function>;
inline Call<decltype(::InternetOpenW)> InternetOpenW{wininetLibrary, "InternetOpenW", nullptr};
inline Call<decltype(::InternetConnectW)> InternetConnectW{wininetLibrary, "InternetConnectW", nullptr};
inline Call<decltype(::HttpOpenRequestW)> HttpOpenRequestW{wininetLibrary, "HttpOpenRequestW", nullptr};
inline Call<decltype(::HttpSendRequestW)> HttpSendRequestW{wininetLibrary, "HttpSendRequestW", FALSE};
inline Call<decltype(::HttpQueryInfoW)> HttpQueryInfoW{wininetLibrary, "HttpQueryInfoW", FALSE};
inline Call<decltype(::InternetSetOptionW)> InternetSetOptionW{wininetLibrary, "InternetSetOptionW", FALSE};
inline Call<decltype(::InternetReadFile)> InternetReadFile{wininetLibrary, "InternetReadFile", FALSE};
inline Call<decltype(::InternetQueryDataAvailable)> InternetQueryDataAvailable{wininetLibrary,
                                                                               "InternetQueryDataAvailable", FALSE};
inline Call<decltype(::InternetCloseHandle)> InternetCloseHandle{wininetLibrary, "InternetCloseHandle", FALSE};
}  // namespace wininet

namespace bcrypt {
// What a call gives when BCrypt cannot be loaded: STATUS_DLL_NOT_FOUND, a failure to every
// caller's BCRYPT_SUCCESS test.
constexpr NTSTATUS kUnavailable = static_cast<NTSTATUS>(0xC0000135L);
template <typename Function>
using Call = const SystemFunction<Function>;
inline Call<decltype(::BCryptOpenAlgorithmProvider)> BCryptOpenAlgorithmProvider{
    bcryptLibrary, "BCryptOpenAlgorithmProvider", kUnavailable};
inline Call<decltype(::BCryptCloseAlgorithmProvider)> BCryptCloseAlgorithmProvider{
    bcryptLibrary, "BCryptCloseAlgorithmProvider", kUnavailable};
inline Call<decltype(::BCryptCreateHash)> BCryptCreateHash{bcryptLibrary, "BCryptCreateHash", kUnavailable};
inline Call<decltype(::BCryptHashData)> BCryptHashData{bcryptLibrary, "BCryptHashData", kUnavailable};
inline Call<decltype(::BCryptFinishHash)> BCryptFinishHash{bcryptLibrary, "BCryptFinishHash", kUnavailable};
inline Call<decltype(::BCryptDestroyHash)> BCryptDestroyHash{bcryptLibrary, "BCryptDestroyHash", kUnavailable};
inline Call<decltype(::BCryptImportKeyPair)> BCryptImportKeyPair{bcryptLibrary, "BCryptImportKeyPair", kUnavailable};
inline Call<decltype(::BCryptDestroyKey)> BCryptDestroyKey{bcryptLibrary, "BCryptDestroyKey", kUnavailable};
inline Call<decltype(::BCryptVerifySignature)> BCryptVerifySignature{bcryptLibrary, "BCryptVerifySignature",
                                                                     kUnavailable};
}  // namespace bcrypt

inline void CloseInternetHandle(HINTERNET h) { wininet::InternetCloseHandle(h); }
inline void CloseBCryptAlgorithm(BCRYPT_ALG_HANDLE h) { bcrypt::BCryptCloseAlgorithmProvider(h, 0); }
inline void DestroyBCryptHash(BCRYPT_HASH_HANDLE h) { bcrypt::BCryptDestroyHash(h); }
using InternetHandle = UniqueHandle<NullAbsentTraits<HINTERNET, CloseInternetHandle>>;
using BCryptAlgorithm = UniqueHandle<NullAbsentTraits<BCRYPT_ALG_HANDLE, CloseBCryptAlgorithm>>;
using BCryptHash = UniqueHandle<NullAbsentTraits<BCRYPT_HASH_HANDLE, DestroyBCryptHash>>;

}  // namespace tk
