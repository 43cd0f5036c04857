/*
 * Sets a window's dark frame from the user's app-theme setting. ApplySystemTheme reads the
 * registry value and hands the result to a DarkFrameSwitch. DwmDarkFrameSwitch returns one
 * function-local instance that forwards to DwmSetWindowAttribute, so tests can pass a recording
 * switch in its place.
 */
#include "system_theme.h"

#include <dwmapi.h>

namespace velmorant::win32 {
namespace {

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kAppsUseLightTheme[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE (Windows 10 20H1 and later); this toolchain's headers lack the name.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

class DwmSwitch final : public DarkFrameSwitch {
public:
    void SetDarkFrame(HWND window, bool dark) override {
        const BOOL value = dark ? TRUE : FALSE;
        // The returned HRESULT is not checked; where the attribute is not supported the frame
        // stays as it was.
        DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &value, sizeof(value));
    }
};

}  // namespace

DarkFrameSwitch& DwmDarkFrameSwitch() {
    static DwmSwitch instance;
    return instance;
}

void ApplySystemTheme(HWND window, DarkFrameSwitch& frame) {
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    // RRF_RT_REG_DWORD accepts only a DWORD value, and size is both the buffer size passed in and
    // the size read.
    const LSTATUS read = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightTheme, RRF_RT_REG_DWORD, nullptr,
                                      &lightTheme, &size);
    // A missing key, a value of another type or any other read failure leaves the frame untouched.
    if (read != ERROR_SUCCESS) return;
    frame.SetDarkFrame(window, lightTheme == 0);
}

}  // namespace velmorant::win32
