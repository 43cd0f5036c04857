#pragma once
#include "system_theme.h"

#include <string>
#include <windows.h>

namespace velmorant::win32 {

// A top-level native window with a window class shared by every instance: the class is registered by
// the first window made and unregistered when no instance is alive any more.
class Win32Window {
public:
    struct Point {
        unsigned x = 0;
        unsigned y = 0;
    };
    struct Size {
        unsigned width = 0;
        unsigned height = 0;
    };

    explicit Win32Window(DarkFrameSwitch& darkFrame = DwmDarkFrameSwitch());
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Makes the window, hidden, at `origin` and `size` in 96-DPI units scaled for the monitor nearest
    // `origin`. False when no window could be made or OnWindowCreated refused.
    bool CreateNativeWindow(const std::wstring& title, const Point& origin, const Size& size);
    // Releases what OnWindowDestroying releases and destroys the window.
    void DestroyNativeWindow();

    RECT ClientArea() const;
    // Makes `content` a child filling the client area, with the keyboard focus.
    void AttachContent(HWND content);
    // Closing the window then posts the quit message.
    void SetQuitWhenClosed(bool quitWhenClosed) { quitWhenClosed_ = quitWhenClosed; }
    void ShowNormal();

    HWND handle() const { return window_; }
    HWND content() const { return content_; }

    static int LiveInstanceCount() { return liveInstances_; }
    static bool ClassRegistered() { return classRegistered_; }
    static const wchar_t* ClassName();

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

protected:
    // Every message after the non-client create. Handled messages return 0; the rest go to the default.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    // After the window is made, before it is shown. False keeps it hidden and fails the creation.
    virtual bool OnWindowCreated();
    // When the window is about to go.
    virtual void OnWindowDestroying();

private:
    static Win32Window* FromHandle(HWND window);
    static void RegisterWindowClass();
    static void UnregisterWindowClass();

    DarkFrameSwitch* darkFrame_;
    bool quitWhenClosed_ = false;
    HWND window_ = nullptr;
    HWND content_ = nullptr;

    static inline int liveInstances_ = 0;
    static inline bool classRegistered_ = false;
};

}  // namespace velmorant::win32
