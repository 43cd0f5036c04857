/*
 * Helpers the window tests share. Two turn a window's outer or client RECT into a
 * left/top/width/height Rect. The other two drive this thread's message queue, and pumpUntil
 * leaves any WM_QUIT behind for takeQuitMessage.
 */
#include "window_fixtures.h"

#include <ostream>

namespace velmorant::win32::checks {

Rect windowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    // GetWindowRect gives screen coordinates, so left and top here are the window's position on
    // screen.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Rect clientRectOf(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    // GetClientRect always reports 0,0 as the origin, so only width and height vary.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool pumpUntil(const std::function<bool()>& done) {
    // 2000 rounds of at most a 10 ms wait bound the loop at roughly 20 seconds plus dispatch time.
    for (int round = 0; round < 2000; ++round) {
        if (done()) return true;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The quit is posted again so that a later takeQuitMessage still finds it.
                PostQuitMessage(static_cast<int>(message.wParam));  // left for the test to see
                return done();
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return done();
}

int takeQuitMessage() {
    MSG message;
    if (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return static_cast<int>(message.wParam);
    return -1;
}

}  // namespace velmorant::win32::checks
