#pragma once
// The seam between a host program and the UI engine that runs the application.
// Plain C++ without Qt, so both the Linux host (Qt engine) and the Windows host (Win32 window,
// Qt engine or a test engine) are written against the same operations.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::engine {

// What the engine needs to start the application.
struct Project {
    std::filesystem::path assetsPath;              // the engine's asset folder inside the data folder
    std::filesystem::path icuDataPath;             // "icudtl.dat" inside the data folder
    std::filesystem::path aotLibraryPath;          // the compiled application, "app.so" inside the data folder
    std::string entrypoint;                        // empty: the application's default entry ("main")
    std::vector<std::string> entrypointArguments;  // UTF-8, handed to the entry
};

inline constexpr std::string_view kDataFolder = "data";
inline constexpr std::string_view kAssetsFolderName = "assets";
inline constexpr std::string_view kIcuDataFileName = "icudtl.dat";
inline constexpr std::string_view kApplicationFileName = "app.so";

// The project for a data folder: each path is the folder, a separator and the name, so a
// relative folder gives relative paths (resolved against the program's working folder).
Project projectFromDataFolder(const std::filesystem::path& dataFolder);

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// Handed to one native plugin's registration function.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual std::string_view pluginName() const = 0;
    // Makes the plugin's implementation reachable by the application under the plugin's name.
    // A registration that publishes nothing leaves the name registered without an implementation.
    virtual void publish(std::shared_ptr<void> implementation) = 0;
};

// A message of the host's top-level window (Win32 terms; other hosts pass their own numbers).
struct WindowMessage {
    void* window = nullptr;
    unsigned message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual PluginRegistrar* registrarForPlugin(std::string_view pluginName) = 0;
    // Called once, after the next frame the engine presents; then released.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void forceRedraw() = 0;
    // The engine and its plugins see each top-level message first; a value means "handled, return this".
    virtual std::optional<std::intptr_t> handleTopLevelWindowMessage(const WindowMessage& message) = 0;
    virtual void reloadSystemFonts() = 0;
};

class View {
public:
    virtual ~View() = default;
    // The platform window the view draws into (an HWND on Windows, the QWindow under Qt).
    virtual void* nativeWindow() const = 0;
    virtual Size clientSize() const = 0;
};

// Owns the engine it took over and the view it draws into.
class ViewController {
public:
    virtual ~ViewController() = default;
    virtual Engine* engine() = 0;  // none when the engine could not be made
    virtual View* view() = 0;      // none when the view could not be made
};

// Served by whichever engine the host links. A failed creation gives a controller without an engine
// or view and writes "Failed to create view controller." (and the cause) to standard error.
std::unique_ptr<ViewController> createViewController(Size size, const Project& project);

// The DPI of a monitor (96 when it cannot be read).
unsigned monitorDpi(void* monitor);

// The engine resynchronises its output streams after the host reopened the console.
void resyncOutputStreams();

}  // namespace velmorant::engine
