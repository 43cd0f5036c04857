/*
 * Implements the engine interface for tests. createViewController always returns a controller,
 * which counts itself in the shared Observations, makes a TestEngine only when
 * project.aotLibraryPath is a regular file, and, unless settings().failView is set, makes a child
 * view window under HWND_MESSAGE. The engine records registrar requests, offered messages and font
 * reloads, and answers top-level messages from settings().answers. It presents a frame by posting
 * kPresentFrame to the view, whose procedure finds the engine through GWLP_USERDATA and runs the
 * one-shot next-frame callback. Settings and Observations are function-local singletons that
 * reset() clears between tests.
 */
#include "test_engine/test_engine.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <shellscalingapi.h>
#include <utility>

namespace velmorant::engine {
namespace test_engine {

Settings& settings() {
    static Settings instance;
    return instance;
}

Observations& observations() {
    static Observations instance;
    return instance;
}

// liveControllers survives the reset: controllers made earlier may still be alive, and each
// destructor decrements it, which would otherwise drive it below zero.
void reset() {
    settings() = Settings{};
    const int live = observations().liveControllers;
    observations() = Observations{};
    observations().liveControllers = live;
}

}  // namespace test_engine

namespace {

constexpr wchar_t kViewClassName[] = L"VelmorantTestEngineView";
// A message in the application's private range, so it cannot be mistaken for a system message.
constexpr UINT kPresentFrame = WM_APP + 1;

class TestRegistrar final : public PluginRegistrar {
public:
    explicit TestRegistrar(std::string name) : name_(std::move(name)) {}
    std::string_view pluginName() const override { return name_; }
    // The implementation is held for the registrar's life, and the registrars live in the engine,
    // so published objects last as long as the TestEngine.
    void publish(std::shared_ptr<void> implementation) override { implementation_ = std::move(implementation); }

private:
    std::string name_;
    std::shared_ptr<void> implementation_;
};

class TestEngine final : public Engine {
public:
    PluginRegistrar* registrarForPlugin(std::string_view pluginName) override {
        // Every request is recorded in call order, duplicates included; each request gets a new
        // registrar.
        test_engine::observations().registrarRequests.emplace_back(pluginName);
        registrars_.push_back(std::make_unique<TestRegistrar>(std::string(pluginName)));
        return registrars_.back().get();
    }

    // Replaces any earlier callback: only the last one set runs.
    void setNextFrameCallback(std::function<void()> callback) override { nextFrame_ = std::move(callback); }

    // Frames are presented from the message loop, as a real engine's arrive after the request.
    void forceRedraw() override {
        // Without a view nothing is posted, so the next-frame callback never runs and a host
        // waiting for the first frame stays hidden.
        if (view_) PostMessageW(view_, kPresentFrame, 0, 0);
    }

    std::optional<std::intptr_t> handleTopLevelWindowMessage(const WindowMessage& message) override {
        test_engine::observations().offeredMessages.push_back(message.message);
        const auto& answers = test_engine::settings().answers;
        // Message ids found in the answers map return the configured result; any other id gives
        // nullopt, so the host goes on to its own handling.
        if (auto answer = answers.find(message.message); answer != answers.end()) return answer->second;
        return std::nullopt;
    }

    void reloadSystemFonts() override { ++test_engine::observations().fontReloads; }

    void attachView(HWND view) { view_ = view; }

    void presentFrame() {
        ++test_engine::observations().framesPresented;
        // The callback is cleared before it runs, so it may set a new one, and a further frame
        // without a new request calls nothing.
        if (auto callback = std::exchange(nextFrame_, nullptr)) callback();
    }

private:
    HWND view_ = nullptr;
    std::function<void()> nextFrame_;
    std::vector<std::unique_ptr<TestRegistrar>> registrars_;
};

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kPresentFrame) {
        // The user data is zero until the controller stores the engine, and then the frame is
        // dropped.
        if (auto* engine = reinterpret_cast<TestEngine*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            engine->presentFrame();
        }
        return 0;
    }
    if (message == WM_PAINT) {
        // The application's splash colour, so a person sees where the view is.
        PAINTSTRUCT paint;
        HDC context = BeginPaint(window, &paint);
        HBRUSH splash = CreateSolidBrush(RGB(0x00, 0x07, 0x2F));
        FillRect(context, &paint.rcPaint, splash);
        DeleteObject(splash);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void RegisterViewClass() {
    // Registers the class once per process; a failed registration is not reported here and
    // surfaces as "No view window" when the window cannot be made.
    static const bool registered = [] {
        WNDCLASSEXW viewClass{};
        viewClass.cbSize = sizeof(viewClass);
        viewClass.lpfnWndProc = ViewProcedure;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        viewClass.lpszClassName = kViewClassName;
        return RegisterClassExW(&viewClass) != 0;
    }();
    (void)registered;
}

class TestView final : public View {
public:
    TestView(HWND window, Size size) : window_(window), size_(size) {}
    ~TestView() override {
        // The window may already be gone, destroyed along with a parent that adopted it.
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    void* nativeWindow() const override { return window_; }
    Size clientSize() const override {
        RECT area{};
        // When the client area cannot be read, the size given at creation is reported.
        if (!GetClientRect(window_, &area)) return size_;
        return {area.right - area.left, area.bottom - area.top};
    }

private:
    HWND window_;
    Size size_;
};

class TestViewController final : public ViewController {
public:
    TestViewController(Size size, const Project& project) {
        // Counted before any early return, so a controller that fails still counts as made and
        // live, and its destructor still decrements the live count.
        ++test_engine::observations().liveControllers;
        ++test_engine::observations().controllersMade;
        test_engine::observations().lastProject = project;
        test_engine::observations().lastSize = size;

        std::error_code error;
        // The error_code overload keeps a bad path from throwing; without the file, engine() and
        // view() stay null.
        if (!std::filesystem::is_regular_file(project.aotLibraryPath, error)) {
            std::fprintf(stderr, "Failed to create view controller.\nNo application at %s\n",
                         project.aotLibraryPath.string().c_str());
            return;
        }
        engine_ = std::make_unique<TestEngine>();
        // With failView set, an engine exists but no view, so the host's check for a missing view
        // can be exercised.
        if (test_engine::settings().failView) {
            std::fprintf(stderr, "Failed to create view controller.\nNo view\n");
            return;
        }

        RegisterViewClass();
        // A child of the message-only parent until the host adopts it.
        HWND window = CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, size.width,
                                      size.height, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!window) {
            std::fprintf(stderr, "Failed to create view controller.\nNo view window\n");
            return;
        }
        // Lets ViewProcedure route kPresentFrame back to this engine.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine_.get()));
        engine_->attachView(window);
        view_ = std::make_unique<TestView>(window, size);
        test_engine::observations().lastView = window;
    }

    ~TestViewController() override {
        // The view goes before the engine it reports frames to.
        view_.reset();
        engine_.reset();
        --test_engine::observations().liveControllers;
    }

    Engine* engine() override { return engine_.get(); }
    View* view() override { return view_.get(); }

private:
    std::unique_ptr<TestEngine> engine_;
    std::unique_ptr<TestView> view_;
};

}  // namespace

std::unique_ptr<ViewController> createViewController(Size size, const Project& project) {
    return std::make_unique<TestViewController>(size, project);
}

unsigned monitorDpi(void* monitor) {
    // A non-zero forced value wins without querying, e.g. monitorDpi = 144 gives 144; otherwise
    // the effective horizontal DPI is returned, or 96 when the query fails.
    if (const unsigned forced = test_engine::settings().monitorDpi) return forced;
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (FAILED(GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpiX, &dpiY))) return 96;
    return dpiX;
}

void resyncOutputStreams() {
    // Only the C streams are flushed, so output buffered before the console streams were reopened
    // is written out.
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace velmorant::engine
