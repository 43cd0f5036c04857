#pragma once
#include <windows.h>

namespace velmorant::win32 {

// The window manager's dark-frame attribute of a top-level window. A seam of its own: the attribute cannot
// be read back everywhere (wine's window manager calls are stubs), so tests record what is set.
class DarkFrameSwitch {
public:
    virtual ~DarkFrameSwitch() = default;
    virtual void SetDarkFrame(HWND window, bool dark) = 0;
};

// The desktop window manager's switch (the immersive dark-mode attribute, a 4-byte boolean).
DarkFrameSwitch& DwmDarkFrameSwitch();

// Follows the user's app theme: reads "AppsUseLightTheme" from the current user's personalisation key and,
// only when it can be read, makes the frame dark for 0 and explicitly not dark for any other value.
// The application's own theme choice never reaches the frame.
void ApplySystemTheme(HWND window, DarkFrameSwitch& frame);

}  // namespace velmorant::win32
