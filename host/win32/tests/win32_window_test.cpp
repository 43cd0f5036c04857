/*
 * Exercises Win32Window against real Win32 calls. Each case builds a window over a
 * RecordingDarkFrame, drives it by direct calls or by sent messages, and then checks geometry,
 * focus, class registration or the quit message through the fixture helpers. Cases run in the
 * order of the table in main. The DPI case changes the test engine's settings and resets them at
 * its end.
 */
#include "checks.h"
#include "test_engine/test_engine.h"
#include "win32_window.h"
#include "window_fixtures.h"

#include <memory>

using namespace velmorant;
using namespace velmorant::win32::checks;
using velmorant::win32::Win32Window;

namespace {

bool classExists() {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), Win32Window::ClassName(), &info) != 0;
}

void placedByMonitorDpi() {
    struct Row {
        unsigned dpi;
        Rect expected;
    };
    // Each expected rectangle is the requested one times dpi/96. For example, 144 gives 1.5, so
    // 1280 becomes 1920 and 10 becomes 15. 168 gives 1.75, so 10 becomes 17.5, which Scaled
    // truncates to 17.
    const std::vector<Row> rows = {
        {96, {10, 10, 1280, 800}},
        {120, {12, 12, 1600, 1000}},
        {144, {15, 15, 1920, 1200}},
        {168, {17, 17, 2240, 1400}},  // 17.5 truncated
    };
    for (const Row& row : rows) {
        engine::test_engine::settings().monitorDpi = row.dpi;
        RecordingDarkFrame frame;
        Win32Window window(frame);
        CHECK(window.CreateNativeWindow(L"Velmorant", {10, 10}, {1280, 800}));
        CHECK_EQ(windowRect(window.handle()), row.expected);
        // CreateNativeWindow does not pass WS_VISIBLE, so the window stays hidden until shown.
        CHECK(!IsWindowVisible(window.handle()));
    }
    // Later cases would otherwise keep the last DPI of the table.
    engine::test_engine::reset();
}

void dpiChangeMovesToTheSuggestedRectangle() {
    RecordingDarkFrame frame;
    Win32Window window(frame);
    CHECK(window.CreateNativeWindow(L"Velmorant", {10, 10}, {1280, 800}));
    // The rectangle spans from 300,200 to 2220,1400. The handler moves the window to its left and
    // top and makes it right minus left, and bottom minus top, in size.
    RECT suggested{300, 200, 300 + 1920, 200 + 1200};
    CHECK_EQ(SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)),
             LRESULT{0});
    CHECK_EQ(windowRect(window.handle()), (Rect{300, 200, 1920, 1200}));
}

// Construction only counts the instance. The class is registered by the first CreateNativeWindow.
void classRegisteredOnceAndUnregisteredWhenNoneIsAlive() {
    CHECK_EQ(Win32Window::LiveInstanceCount(), 0);
    CHECK(!Win32Window::ClassRegistered());
    RecordingDarkFrame frame;
    {
        auto first = std::make_unique<Win32Window>(frame);
        auto second = std::make_unique<Win32Window>(frame);
        CHECK_EQ(Win32Window::LiveInstanceCount(), 2);
        CHECK(first->CreateNativeWindow(L"one", {10, 10}, {200, 100}));
        CHECK(Win32Window::ClassRegistered());
        CHECK(second->CreateNativeWindow(L"two", {20, 20}, {200, 100}));

        // One instance stays alive, so the count is 1 and the shared class must survive for the
        // second window.
        first.reset();
        CHECK_EQ(Win32Window::LiveInstanceCount(), 1);
        CHECK(Win32Window::ClassRegistered());
        CHECK(classExists());
        CHECK(IsWindow(second->handle()));

        // The destructor lowers the count before destroying, so the last instance sees zero and
        // unregisters the class.
        second.reset();
        CHECK_EQ(Win32Window::LiveInstanceCount(), 0);
        CHECK(!Win32Window::ClassRegistered());
        CHECK(!classExists());
    }
    // A window made afterwards registers the class again.
    Win32Window again(frame);
    CHECK(again.CreateNativeWindow(L"again", {10, 10}, {200, 100}));
    CHECK(classExists());
}

void recreatingReplacesTheWindow() {
    RecordingDarkFrame frame;
    Win32Window window(frame);
    CHECK(window.CreateNativeWindow(L"first", {10, 10}, {200, 100}));
    HWND first = window.handle();
    // A second CreateNativeWindow on the same object first destroys the earlier window.
    CHECK(window.CreateNativeWindow(L"second", {10, 10}, {200, 100}));
    CHECK(!IsWindow(first));
    CHECK(IsWindow(window.handle()));
    window.DestroyNativeWindow();
    CHECK(window.handle() == nullptr);
    CHECK(!IsWindow(first));
}

void contentFollowsSizeAndActivation() {
    RecordingDarkFrame frame;
    Win32Window window(frame);
    CHECK(window.CreateNativeWindow(L"Velmorant", {10, 10}, {640, 480}));
    window.ShowNormal();
    // The child starts under a message-only parent, so the check on GetParent shows that
    // AttachContent reparented it.
    HWND content = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    CHECK(content != nullptr);

    window.AttachContent(content);
    CHECK(GetParent(content) == window.handle());
    CHECK_EQ(clientRectOf(content), clientRectOf(window.handle()));
    CHECK(GetFocus() == content);

    // The resize sends WM_SIZE, whose handler refits the content to the new client area.
    SetWindowPos(window.handle(), nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    const Rect area = clientRectOf(window.handle());
    CHECK(area.width > 640);
    CHECK_EQ(clientRectOf(content), area);

    // Focus is moved away first so that WM_ACTIVATE is seen to give it back to the content.
    SetFocus(window.handle());
    CHECK(GetFocus() == window.handle());
    SendMessageW(window.handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    CHECK(GetFocus() == content);
}

void closingPostsQuitOnlyWhenAsked() {
    for (const bool quitWhenClosed : {true, false}) {
        RecordingDarkFrame frame;
        Win32Window window(frame);
        CHECK(window.CreateNativeWindow(L"Velmorant", {10, 10}, {200, 100}));
        window.SetQuitWhenClosed(quitWhenClosed);
        HWND handle = window.handle();
        // The default handling of WM_CLOSE destroys the window. The WM_DESTROY handler then clears
        // handle() and posts the quit message only when asked.
        SendMessageW(handle, WM_CLOSE, 0, 0);
        CHECK(!IsWindow(handle));
        CHECK(window.handle() == nullptr);
        // takeQuitMessage gives the exit code 0 when a quit was posted and -1 when none was.
        CHECK_EQ(takeQuitMessage(), quitWhenClosed ? 0 : -1);
    }
}

}  // namespace

int main() {
    return win32::checks::runCases({
        {"class registered once and unregistered when no window is alive",
         classRegisteredOnceAndUnregisteredWhenNoneIsAlive},
        {"origin and size scale with the monitor's DPI, truncated", placedByMonitorDpi},
        {"a DPI change moves the window to the suggested rectangle", dpiChangeMovesToTheSuggestedRectangle},
        {"making the window again replaces the first", recreatingReplacesTheWindow},
        {"content fills the client area and takes the focus", contentFollowsSizeAndActivation},
        {"closing posts the quit message only when asked", closingPostsQuitOnlyWhenAsked},
    });
}
