/*
 * Runs a top-level window whose class is shared by all instances. A static count of live objects
 * decides when the class is unregistered, and the class is registered on the first
 * CreateNativeWindow. Creation scales the 96-DPI geometry for the nearest monitor and passes this
 * object as the create parameter. WindowProcedure stores that pointer at WM_NCCREATE and routes
 * later messages to the virtual HandleMessage. A window can go through DestroyNativeWindow or
 * through its own WM_DESTROY, for example after WM_CLOSE. Both paths clear window_, call
 * OnWindowDestroying and unregister the class once no instance is alive.
 */
#include "win32_window.h"

#include "velmorant/engine/engine.h"

namespace velmorant::win32 {
namespace {

constexpr wchar_t kWindowClassName[] = L"VelmorantMainWindow";
constexpr int kIconResource = 101;
constexpr double kBaseDpi = 96.0;

// For example, 1280 at a scale of 1.5 gives 1920, and 10 at 1.75 gives 17.5, which becomes 17.
int Scaled(unsigned value, double scale) {
    return static_cast<int>(value * scale);  // truncated toward zero
}

// Lets Windows scale the title bar and borders with the monitor (per-monitor DPI awareness, first version).
// Looked up at run time: older systems lack it.
void EnableNonClientDpiScalingIfPresent(HWND window) {
    // The library is loaded and freed around the one call, so the module's reference count is left
    // as it was.
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32) return;
    using EnableScaling = BOOL(WINAPI*)(HWND);
    if (auto enable = reinterpret_cast<EnableScaling>(
            reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")))) {
        enable(window);
    }
    FreeLibrary(user32);
}

}  // namespace

// The count tracks objects, not windows. An object without a window still keeps the class
// registered.
Win32Window::Win32Window(DarkFrameSwitch& darkFrame) : darkFrame_(&darkFrame) { ++liveInstances_; }

// The count is lowered before destroying, so the last instance's DestroyNativeWindow sees zero and
// unregisters the class.
Win32Window::~Win32Window() {
    --liveInstances_;
    DestroyNativeWindow();
}

const wchar_t* Win32Window::ClassName() { return kWindowClassName; }

void Win32Window::RegisterWindowClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassExW(&windowClass);  // a failure shows as a window that cannot be made
    classRegistered_ = true;
}

void Win32Window::UnregisterWindowClass() {
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    classRegistered_ = false;
}

bool Win32Window::CreateNativeWindow(const std::wstring& title, const Point& origin, const Size& size) {
    // This object is alive here, so the count is at least 1 and this call never unregisters the
    // class.
    DestroyNativeWindow();
    if (!classRegistered_) RegisterWindowClass();

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // A 144-DPI monitor gives a scale of 1.5, and a 96-DPI monitor gives 1.
    const double scale = engine::monitorDpi(monitor) / kBaseDpi;

    HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, Scaled(origin.x, scale),
                                  Scaled(origin.y, scale), Scaled(size.width, scale), Scaled(size.height, scale),
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // window_ is already set by the WM_NCCREATE path inside CreateWindowExW, not from this return
    // value.
    if (!window) return false;

    ApplySystemTheme(window, *darkFrame_);
    // The window has been made by this point. A false from OnWindowCreated only becomes the result
    // here.
    return OnWindowCreated();
}

void Win32Window::DestroyNativeWindow() {
    // The hook runs before the handle check, so it is called even when there is no window.
    OnWindowDestroying();
    if (window_) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    // Only the destructor reaches here with zero, because any other caller is itself a live
    // instance.
    if (liveInstances_ == 0) UnregisterWindowClass();
}

RECT Win32Window::ClientArea() const {
    RECT area{};
    GetClientRect(window_, &area);
    return area;
}

void Win32Window::AttachContent(HWND content) {
    content_ = content;
    // Reparenting comes first, so the move below uses coordinates in this window's client area.
    SetParent(content, window_);
    const RECT area = ClientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(content);
}

void Win32Window::ShowNormal() { ShowWindow(window_, SW_SHOWNORMAL); }

// This gives null before WM_NCCREATE has stored the pointer and after WM_NCDESTROY has cleared it.
Win32Window* Win32Window::FromHandle(HWND window) {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableNonClientDpiScalingIfPresent(window);
        // Setting the handle here makes it valid for messages handled before CreateWindowExW
        // returns.
        self->window_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    Win32Window* self = FromHandle(window);
    // Messages sent before WM_NCCREATE, or after the pointer is cleared, get default handling.
    if (!self) return DefWindowProcW(window, message, wparam, lparam);
    const LRESULT result = self->HandleMessage(window, message, wparam, lparam);
    // The last message the window gets: the object may be deleted after it, so it is not reached again.
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return result;
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        // Clearing the handle here covers destruction that does not start from
        // DestroyNativeWindow, such as WM_CLOSE, so handle() reports no window.
        window_ = nullptr;
        content_ = nullptr;  // children go with their parent
        OnWindowDestroying();
        // The count is zero only when the last instance's destructor is destroying its window.
        if (liveInstances_ == 0) UnregisterWindowClass();
        if (quitWhenClosed_) PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        // lparam points at the rectangle the system suggests for the new DPI.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE:
        // Resizing keeps an attached child filling the whole client area.
        if (content_) {
            const RECT area = ClientArea();
            MoveWindow(content_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        }
        return 0;

    case WM_ACTIVATE:
        if (content_) SetFocus(content_);
        return 0;

    // A change of the colorization color reapplies the system theme to the frame.
    case WM_DWMCOLORIZATIONCOLORCHANGED: ApplySystemTheme(window, *darkFrame_); return 0;

    default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::OnWindowCreated() { return true; }

void Win32Window::OnWindowDestroying() {}

}  // namespace velmorant::win32
