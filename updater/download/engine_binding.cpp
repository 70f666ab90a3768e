#include "updater/download/engine_binding.h"

#include <mutex>

#include "toolkit/base/text.h"
#include "toolkit/base/files.h"
#include "toolkit/base/folders.h"

namespace upd {

TaskParamRecord taskParam;
TaskInfoRecord taskInfo;
DWORD taskHandle = 0;

}  // namespace upd

// Calls fn with count 32-bit arguments pushed right to left and leaves the removal to the
// caller, as the C convention wants. *stackDelta receives how far the callee moved the stack
// pointer on its own: 0 for a C-convention function.
extern "C" DWORD upd_CallCdecl(FARPROC fn, const DWORD* args, DWORD count, LONG* stackDelta);
asm(".text\n"
    ".p2align 4\n"
    ".globl _upd_CallCdecl\n"
    "_upd_CallCdecl:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %ebx\n"
    "  movl 16(%ebp), %ecx\n"        // count
    "  movl 12(%ebp), %edx\n"        // args
    "1:\n"
    "  testl %ecx, %ecx\n"
    "  jz 2f\n"
    "  pushl -4(%edx,%ecx,4)\n"
    "  decl %ecx\n"
    "  jmp 1b\n"
    "2:\n"
    "  movl %esp, %esi\n"            // stack pointer with the arguments in place
    "  call *8(%ebp)\n"
    "  movl %esp, %ecx\n"
    "  subl %esi, %ecx\n"
    "  movl 20(%ebp), %edx\n"
    "  movl %ecx, (%edx)\n"
    "  leal -12(%ebp), %esp\n"       // the caller removes the arguments, whatever the callee did
    "  popl %ebx\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");

namespace upd {
namespace {

constexpr const char* kEngineFile = "xldl.dll";

void (*fatalErrorBox)(const std::string&) = ShowEngineErrorBox;

[[noreturn]] void FatalEngineError(const std::string& message) {
  fatalErrorBox(message);
  ExitProcess(kEngineFatalExitCode);
}

std::mutex bindingLock;
HMODULE engine = nullptr;

// The engine's export, loading the library first; never returns without it.
FARPROC EngineExport(const char* name, FARPROC& cached) {
  std::lock_guard<std::mutex> hold(bindingLock);
  if (cached) return cached;
  if (!engine) {
    // Only the program's own folder: never the current directory or the search path.
    std::wstring path = tk::RunDirectory() + L"\\" + tk::WideFrom936(kEngineFile);
    engine = tk::LoadLibraryAt(path);
    if (!engine) {
      FatalEngineError(std::string("运行时错误：无法加载动态链接库 ") + kEngineFile + "（调用命令 " + name + "）。");
    }
  }
  cached = GetProcAddress(engine, name);
  if (!cached) {
    FatalEngineError(std::string("运行时错误：动态链接库 ") + kEngineFile + " 中找不到命令 " + name + "。");
  }
  return cached;
}

DWORD CallEngine(const char* name, FARPROC& cached, const DWORD* args, DWORD count) {
  FARPROC fn = EngineExport(name, cached);
  LONG stackDelta = 0;
  DWORD result = upd_CallCdecl(fn, args, count, &stackDelta);
  if (stackDelta != 0) {
    FatalEngineError(std::string("运行时错误：调用动态链接库 ") + kEngineFile + " 的命令 " + name +
                     " 后堆栈不平衡（调用约定不符）。");
  }
  return result;
}

FARPROC initExport, createExport, startExport, queryExport;

}  // namespace

void ShowEngineErrorBox(const std::string& message) {
  MessageBoxW(nullptr, tk::WideFrom936(message).c_str(), L"Error", MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

void SetFatalErrorBox(void (*showBox)(const std::string& message)) {
  fatalErrorBox = showBox ? showBox : ShowEngineErrorBox;
}

BOOL EngineInit() { return CallEngine("XL_Init", initExport, nullptr, 0); }

DWORD EngineCreateTask(DWORD paramAddress) {
  DWORD args[] = {paramAddress};
  return CallEngine("XL_CreateTask", createExport, args, 1);
}

BOOL EngineStartTask(DWORD task) {
  DWORD args[] = {task};
  return CallEngine("XL_StartTask", startExport, args, 1);
}

BOOL EngineQueryTaskInfo(DWORD task, DWORD infoAddress) {
  DWORD args[] = {task, infoAddress};
  return CallEngine("XL_QueryTaskInfoEx", queryExport, args, 2);
}

bool StartPackageTask(const std::string& url, const std::string& fileName, const std::wstring& saveDirectory,
                      long long expectedSize, int deadlineMs) {
  taskParam.Define(url, std::string(), std::string(), fileName, saveDirectory, false, true, true);
  taskParam.nExpectedSize(expectedSize);
  taskParam.nDeadlineMs(deadlineMs);
  taskHandle = EngineCreateTask(taskParam.Address());
  // A task the engine refused has no handle: there is nothing to start or to watch.
  if (taskHandle == 0) return false;
  EngineStartTask(taskHandle);
  taskInfo.Define();
  return true;
}

void StartDownload(const std::string& url, const std::string& fileName, const std::wstring& saveDirectory) {
  EngineInit();
  StartPackageTask(url, fileName, saveDirectory);
}

BOOL QueryTaskProgress() { return EngineQueryTaskInfo(taskHandle, taskInfo.Address()); }

}  // namespace upd
