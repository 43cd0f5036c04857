#include "engine_host_window.h"

#include "common/native_plugins.h"

namespace velmorant::win32 {

EngineHostWindow::EngineHostWindow(engine::Project project, DarkFrameSwitch& darkFrame)
    : Win32Window(darkFrame), project_(std::move(project)) {}

EngineHostWindow::~EngineHostWindow() { viewController_.reset(); }

bool EngineHostWindow::OnWindowCreated() {
    Win32Window::OnWindowCreated();

    const RECT area = ClientArea();
    viewController_ = engine::createViewController({area.right - area.left, area.bottom - area.top}, project_);
    // A controller that failed stays held until the window goes.
    if (!viewController_ || !viewController_->engine() || !viewController_->view()) return false;

    engine::Engine& engine = *viewController_->engine();
    host::RegisterNativePlugins(engine);
    AttachContent(static_cast<HWND>(viewController_->view()->nativeWindow()));
    // Shown once the first frame is there, so the window never appears empty.
    engine.setNextFrameCallback([this] { ShowNormal(); });
    engine.forceRedraw();
    return true;
}

void EngineHostWindow::OnWindowDestroying() {
    // The field is cleared before the controller goes: messages sent while its view is torn down find none.
    std::unique_ptr<engine::ViewController> controller = std::move(viewController_);
    controller.reset();
}

LRESULT EngineHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (engine::Engine* current = engine()) {
        const engine::WindowMessage offered{window, message, static_cast<std::uintptr_t>(wparam),
                                            static_cast<std::intptr_t>(lparam)};
        if (const std::optional<std::intptr_t> result = current->handleTopLevelWindowMessage(offered)) {
            return static_cast<LRESULT>(*result);
        }
    }
    if (message == WM_FONTCHANGE) {
        if (engine::Engine* current = engine()) current->reloadSystemFonts();
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

}  // namespace velmorant::win32
