#pragma once
#include "win32_window.h"

#include "velmorant/engine/engine.h"

#include <memory>

namespace velmorant::win32 {

// The program's window: it owns the engine's view controller (and so the engine), shows the engine's view
// as its content, and stays hidden until the engine has presented its first frame.
class EngineHostWindow : public Win32Window {
public:
    explicit EngineHostWindow(engine::Project project, DarkFrameSwitch& darkFrame = DwmDarkFrameSwitch());
    ~EngineHostWindow() override;

    engine::ViewController* viewController() const { return viewController_.get(); }

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnWindowCreated() override;
    void OnWindowDestroying() override;

private:
    engine::Engine* engine() const { return viewController_ ? viewController_->engine() : nullptr; }

    engine::Project project_;
    // Declared after the project: the controller goes first.
    std::unique_ptr<engine::ViewController> viewController_;
};

}  // namespace velmorant::win32
