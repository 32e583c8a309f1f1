// What a user's change of the decimal separator in the Windows settings does
// to a running program, done from a Windows program of its own:
//
//   regional_settings.exe <window title> <decimal separator>
//
// The setting is written where Windows keeps it (sDecimal under
// HKCU\Control Panel\International), the process that owns the window is
// brought up to date, and WM_SETTINGCHANGE "intl" is broadcast.
//
// Windows brings every process up to date by itself. Wine keeps each
// process's regional settings in a cache of its own that neither the registry
// nor the broadcast refreshes, so the window's process is made to call
// SetLocaleInfoW with the new value: refresh_locale.dll, next to this program,
// does that when it is loaded there. On Windows the call changes nothing.
//
// Exit code 0 when the window's process took the new value and the broadcast
// went out; 1 with a message on standard error otherwise.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD patienceMs = 10'000;

int fail(const char* what) {
    std::fprintf(stderr, "regional_settings: %s (error %lu)\n", what, GetLastError());
    return 1;
}

std::wstring besideThisProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + name;
}

// Runs kernel32's `function`(argument) on a thread of `process` and waits for it.
bool runInProcess(HANDLE process, const char* function, void* argument) {
    auto* start = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), function)));
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, start, argument, 0, nullptr);
    if (!thread) return false;
    const bool ended = WaitForSingleObject(thread, patienceMs) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

// The module of `process` loaded from `path`, or nullptr.
HMODULE moduleIn(HANDLE process, const std::wstring& path) {
    HMODULE modules[1024];
    DWORD bytes = 0;
    if (!EnumProcessModules(process, modules, sizeof modules, &bytes)) return nullptr;
    for (DWORD i = 0; i < bytes / sizeof(HMODULE); ++i) {
        wchar_t name[MAX_PATH];
        if (GetModuleFileNameExW(process, modules[i], name, MAX_PATH) &&
            _wcsicmp(name, path.c_str()) == 0) {
            return modules[i];
        }
    }
    return nullptr;
}

// Loads refresh_locale.dll into `process`, whose DllMain sets the separator
// there and stays loaded only when that worked, and unloads it again, so
// that the next change loads it afresh.
bool refreshProcess(HANDLE process) {
    const std::wstring dll = besideThisProgram(L"refresh_locale.dll");
    const SIZE_T size = (dll.size() + 1) * sizeof(wchar_t);
    void* remotePath =
        VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remotePath) return false;
    bool refreshed = false;
    if (WriteProcessMemory(process, remotePath, dll.c_str(), size, nullptr) &&
        runInProcess(process, "LoadLibraryW", remotePath)) {
        if (HMODULE loaded = moduleIn(process, dll)) {
            refreshed = true;
            runInProcess(process, "FreeLibrary", loaded);
        }
    }
    VirtualFreeEx(process, remotePath, 0, MEM_RELEASE);
    return refreshed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: regional_settings.exe <window title> <decimal separator>\n");
        return 2;
    }
    const std::wstring decimal = argv[2];
    if (RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\International", L"sDecimal", REG_SZ,
                        decimal.c_str(),
                        static_cast<DWORD>((decimal.size() + 1) * sizeof(wchar_t))) !=
        ERROR_SUCCESS) {
        return fail("cannot write sDecimal");
    }
    HWND window = FindWindowW(nullptr, argv[1]);
    if (!window) return fail("no such window");
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_VM_OPERATION | PROCESS_VM_WRITE |
                                     PROCESS_VM_READ | PROCESS_QUERY_INFORMATION,
                                 FALSE, processId);
    if (!process) return fail("cannot open the window's process");
    const bool refreshed = refreshProcess(process);
    CloseHandle(process);
    if (!refreshed) return fail("the window's process did not take the new separator");
    // As the settings do: every top-level window hears of it, and a hung one
    // does not hold the broadcast up.
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                             SMTO_ABORTIFHUNG, patienceMs, &answer)) {
        return fail("the broadcast did not go out");
    }
    return 0;
}
