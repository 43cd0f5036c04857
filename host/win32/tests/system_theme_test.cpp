/*
 * Checks that Win32Window reads AppsUseLightTheme from the current user's Personalize key when it
 * is created and again on WM_DWMCOLORIZATIONCOLORCHANGED. The tests write the value straight into
 * the registry and compare what RecordingDarkFrame was told. SavedSetting, built in main before
 * any case runs, restores the user's value or deletes it when main returns, because the cases
 * overwrite and remove it.
 */
#include "checks.h"
#include "system_theme.h"
#include "win32_window.h"
#include "window_fixtures.h"

#include <optional>

using namespace velmorant;
using namespace velmorant::win32::checks;

namespace {

constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kValue[] = L"AppsUseLightTheme";

void setLightTheme(DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, kValue, REG_DWORD, &value, sizeof(value));
}

void setLightThemeText(const wchar_t* text) {
    // The size is in bytes and includes the terminating zero.
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, kValue, REG_SZ, text,
                    static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
}

void removeLightTheme() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, kValue); }

// The user's setting as found, put back when the test ends (the prefix is shared by the test programs).
struct SavedSetting {
    std::optional<DWORD> value;
    SavedSetting() {
        DWORD found = 0;
        DWORD size = sizeof(found);
        // Only a REG_DWORD value is captured.
        if (RegGetValueW(HKEY_CURRENT_USER, kPersonalize, kValue, RRF_RT_REG_DWORD, nullptr, &found, &size) ==
            ERROR_SUCCESS) {
            value = found;
        }
    }
    ~SavedSetting() {
        if (value) {
            setLightTheme(*value);
        } else {
            removeLightTheme();
        }
    }
};

void frameFollowsTheSettingAtCreation() {
    struct Row {
        const char* label;
        std::function<void()> arrange;
        std::vector<bool> expected;
    };
    // Expected calls to the frame: one with true for 0, one with false for any other number, and
    // none when the value is missing or is text, even the text 0.
    const std::vector<Row> rows = {
        {"0 is dark", [] { setLightTheme(0); }, {true}},
        {"1 is explicitly not dark", [] { setLightTheme(1); }, {false}},
        {"any other number is not dark", [] { setLightTheme(7); }, {false}},
        {"missing: left alone", removeLightTheme, {}},
        {"not a number: left alone", [] { setLightThemeText(L"0"); }, {}},
    };
    for (const Row& row : rows) {
        row.arrange();
        RecordingDarkFrame frame;
        win32::Win32Window window(frame);
        CHECK(window.CreateNativeWindow(L"Velmorant", {10, 10}, {320, 200}));
        // Whole call lists are compared, so an extra or missing call also fails the row.
        if (frame.values != row.expected) fail(__FILE__, __LINE__, row.label);
    }
}

void aColourChangeAppliesTheSettingAgain() {
    setLightTheme(0);
    RecordingDarkFrame frame;
    win32::Win32Window window(frame);
    CHECK(window.CreateNativeWindow(L"Velmorant", {10, 10}, {320, 200}));
    CHECK(frame.values == std::vector<bool>{true});

    setLightTheme(1);
    // Changing the registry alone does nothing; the frame is told again only when the
    // colour-change message arrives.
    CHECK(frame.values == std::vector<bool>{true});  // nothing until the system says the colours changed
    SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    CHECK(frame.values == (std::vector<bool>{true, false}));

    removeLightTheme();
    SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    // With the value removed, the message makes no call, and the frame keeps its last state.
    CHECK(frame.values == (std::vector<bool>{true, false}));
}

}  // namespace

int main() {
    SavedSetting saved;
    return win32::checks::runCases({
        {"the frame follows AppsUseLightTheme when the window is made", frameFollowsTheSettingAtCreation},
        {"a desktop colour change applies the setting again", aColourChangeAppliesTheSettingAgain},
    });
}
