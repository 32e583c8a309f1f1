// Loaded into a running program by regional_settings.exe: brings the
// process's regional settings up to date with the decimal separator in the
// registry, as Windows does for every process when the user changes it. It
// stays loaded only when that worked, which is how the loader tells.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t decimal[16];
    DWORD bytes = sizeof decimal;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\International", L"sDecimal", RRF_RT_REG_SZ,
                     nullptr, decimal, &bytes) != ERROR_SUCCESS) {
        return FALSE;
    }
    return SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal);
}
