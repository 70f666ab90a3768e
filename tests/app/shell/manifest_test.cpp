// The manifest the installed Repliqo.exe carries: the systems it is made for (without their
// ids, Windows 8.1 and later treat the program as one for an older system and report that
// system's version to it), its DPI awareness and the common controls it is drawn with.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string EmbeddedManifest(const std::wstring& exe) {
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return {};
  std::string text;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {  // RT_MANIFEST
    if (HGLOBAL loaded = LoadResource(module, found))
      text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
  }
  FreeLibrary(module);
  return text;
}

std::wstring StagedProgram() {
  wchar_t stage[MAX_PATH] = L"";
  DWORD n = GetEnvironmentVariableW(L"REPLIQO_STAGE", stage, MAX_PATH);
  return n && n < MAX_PATH ? std::wstring(stage) + L"\\Repliqo.exe" : std::wstring();
}

TEST(Manifest, NamesEverySupportedSystemAndItsDpiAwareness) {
  const std::string manifest = EmbeddedManifest(StagedProgram());
  ASSERT_FALSE(manifest.empty()) << "Repliqo.exe carries no manifest";
  struct Expected {
    const char* what;
    const char* text;
  };
  for (const Expected& e : {
           Expected{"Windows 7", "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>"},
           Expected{"Windows 8", "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>"},
           Expected{"Windows 8.1", "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>"},
           Expected{"Windows 10 and 11", "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"},
           Expected{"per-monitor DPI awareness", ">PerMonitorV2,System</dpiAwareness>"},
           Expected{"common controls 6", "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""},
       }) {
    EXPECT_NE(manifest.find(e.text), std::string::npos) << e.what << ": " << e.text;
  }
}

}  // namespace
