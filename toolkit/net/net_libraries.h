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

// One function of one of them.
template <typename Function>
using LibraryCall = const SystemFunction<Function>;

namespace wininet {
inline LibraryCall<decltype(::InternetOpenW)> InternetOpenW{wininetLibrary, "InternetOpenW", nullptr};
inline LibraryCall<decltype(::InternetConnectW)> InternetConnectW{wininetLibrary, "InternetConnectW", nullptr};
inline LibraryCall<decltype(::HttpOpenRequestW)> HttpOpenRequestW{wininetLibrary, "HttpOpenRequestW", nullptr};
inline LibraryCall<decltype(::HttpSendRequestW)> HttpSendRequestW{wininetLibrary, "HttpSendRequestW", FALSE};
inline LibraryCall<decltype(::HttpQueryInfoW)> HttpQueryInfoW{wininetLibrary, "HttpQueryInfoW", FALSE};
inline LibraryCall<decltype(::InternetSetOptionW)> InternetSetOptionW{wininetLibrary, "InternetSetOptionW", FALSE};
inline LibraryCall<decltype(::InternetReadFile)> InternetReadFile{wininetLibrary, "InternetReadFile", FALSE};
inline LibraryCall<decltype(::InternetQueryDataAvailable)> InternetQueryDataAvailable{wininetLibrary,
                                                                               "InternetQueryDataAvailable", FALSE};
inline LibraryCall<decltype(::InternetCloseHandle)> InternetCloseHandle{wininetLibrary, "InternetCloseHandle", FALSE};
}  // namespace wininet

namespace bcrypt {
// What a call gives when BCrypt cannot be loaded: STATUS_DLL_NOT_FOUND, a failure to every
// caller's BCRYPT_SUCCESS test.
constexpr NTSTATUS kUnavailable = static_cast<NTSTATUS>(0xC0000135L);
inline LibraryCall<decltype(::BCryptOpenAlgorithmProvider)> BCryptOpenAlgorithmProvider{
    bcryptLibrary, "BCryptOpenAlgorithmProvider", kUnavailable};
inline LibraryCall<decltype(::BCryptCloseAlgorithmProvider)> BCryptCloseAlgorithmProvider{
    bcryptLibrary, "BCryptCloseAlgorithmProvider", kUnavailable};
inline LibraryCall<decltype(::BCryptCreateHash)> BCryptCreateHash{bcryptLibrary, "BCryptCreateHash", kUnavailable};
inline LibraryCall<decltype(::BCryptHashData)> BCryptHashData{bcryptLibrary, "BCryptHashData", kUnavailable};
inline LibraryCall<decltype(::BCryptFinishHash)> BCryptFinishHash{bcryptLibrary, "BCryptFinishHash", kUnavailable};
inline LibraryCall<decltype(::BCryptDestroyHash)> BCryptDestroyHash{bcryptLibrary, "BCryptDestroyHash", kUnavailable};
inline LibraryCall<decltype(::BCryptImportKeyPair)> BCryptImportKeyPair{bcryptLibrary, "BCryptImportKeyPair", kUnavailable};
inline LibraryCall<decltype(::BCryptDestroyKey)> BCryptDestroyKey{bcryptLibrary, "BCryptDestroyKey", kUnavailable};
inline LibraryCall<decltype(::BCryptVerifySignature)> BCryptVerifySignature{bcryptLibrary, "BCryptVerifySignature",
                                                                     kUnavailable};
}  // namespace bcrypt

inline void CloseInternetHandle(HINTERNET h) { wininet::InternetCloseHandle(h); }
inline void CloseBCryptAlgorithm(BCRYPT_ALG_HANDLE h) { bcrypt::BCryptCloseAlgorithmProvider(h, 0); }
inline void DestroyBCryptHash(BCRYPT_HASH_HANDLE h) { bcrypt::BCryptDestroyHash(h); }
using InternetHandle = UniqueHandle<NullAbsentTraits<HINTERNET, CloseInternetHandle>>;
using BCryptAlgorithm = UniqueHandle<NullAbsentTraits<BCRYPT_ALG_HANDLE, CloseBCryptAlgorithm>>;
using BCryptHash = UniqueHandle<NullAbsentTraits<BCRYPT_HASH_HANDLE, DestroyBCryptHash>>;

}  // namespace tk
