#include "command_line.h"
#include "console.h"
#include "engine_host_window.h"

#include "velmorant/engine/engine.h"

#include <memory>
#include <objbase.h>
#include <windows.h>

using namespace velmorant;

// 0 after the window was closed; 1 when the window, the engine or its view could not be made.
int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    win32::AttachOrOpenConsole();
    // The cloud plugins and the system dialogs need a single-threaded apartment on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    engine::Project project = engine::projectFromDataFolder(std::filesystem::path(engine::kDataFolder));
    project.entrypointArguments = win32::CommandLineArgumentsUtf8();

    auto window = std::make_unique<win32::EngineHostWindow>(project);
    if (!window->CreateNativeWindow(L"Velmorant", {10, 10}, {1280, 800})) return 1;
    window->SetQuitWhenClosed(true);

    MSG message;
    // GetMessage gives -1 on an error; that ends the loop like the quit message rather than spinning.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    return 0;
}
