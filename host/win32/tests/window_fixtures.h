#pragma once
// Helpers shared by the window tests.
#include "system_theme.h"

#include <functional>
#include <ostream>
#include <vector>
#include <windows.h>

namespace velmorant::win32::checks {

// Records every dark-frame value set, in order.
class RecordingDarkFrame final : public DarkFrameSwitch {
public:
    void SetDarkFrame(HWND, bool dark) override { values.push_back(dark); }
    std::vector<bool> values;
};

struct Rect {
    long left, top, width, height;
    bool operator==(const Rect&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << "," << r.top << ") " << r.width << "x" << r.height;
}
Rect windowRect(HWND window);
Rect clientRectOf(HWND window);

// Dispatches this thread's messages until `done` holds; false when it still does not after a generous
// number of rounds (a guard against hanging, not a measure of speed).
bool pumpUntil(const std::function<bool()>& done);

// Takes a quit message waiting in this thread's queue; its exit code, or -1 when there is none.
int takeQuitMessage();

}  // namespace velmorant::win32::checks
