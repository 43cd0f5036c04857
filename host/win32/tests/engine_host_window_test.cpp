#include "checks.h"
#include "engine_host_window.h"
#include "standin_plugins.h"
#include "test_engine/test_engine.h"
#include "window_fixtures.h"

#include "velmorant/engine/plugin_names.h"

#include <algorithm>
#include <memory>

using namespace velmorant;
using namespace velmorant::win32::checks;
using velmorant::engine::test_engine::observations;
using velmorant::engine::test_engine::settings;
using velmorant::win32::EngineHostWindow;
using velmorant::win32::Win32Window;

namespace {

// A project whose application file exists (this program), so the test engine starts.
engine::Project startableProject() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    engine::Project project = engine::projectFromDataFolder("data");
    // The test engine refuses a project whose application file is missing, so pointing at this
    // running executable, which must exist, lets it start.
    project.aotLibraryPath = self;
    // Distinct arguments that theViewIsTheContent looks for in the project the engine received.
    project.entrypointArguments = {"--one", "dos"};
    return project;
}

// Counts how often the window is asked to show itself.
class ObservedHostWindow final : public EngineHostWindow {
public:
    using EngineHostWindow::EngineHostWindow;
    int timesShown = 0;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override {
        // Counts only WM_SHOWWINDOW with a nonzero wparam, which means the window is being shown.
        // It then defers to the base handling so behaviour stays the same.
        if (message == WM_SHOWWINDOW && wparam) ++timesShown;
        return EngineHostWindow::HandleMessage(window, message, wparam, lparam);
    }
};

struct Started {
    RecordingDarkFrame frame;
    std::unique_ptr<ObservedHostWindow> window;
    bool created = false;

    // The reset comes first so counts such as framesPresented or registrarRequests from an earlier
    // case cannot leak into this one. Live controllers are not reset, so each earlier case must
    // already have released its window.
    explicit Started(engine::Project project = startableProject()) {
        engine::test_engine::reset();
        standinRegistrations().clear();
        window = std::make_unique<ObservedHostWindow>(std::move(project), frame);
        // created is true only when the engine and its view both started; the outer window is
        // 1280x800 at 10,10.
        created = window->CreateNativeWindow(L"Velmorant", {10, 10}, {1280, 800});
    }
};

void hiddenUntilTheFirstFrameThenShownOnce() {
    Started started;
    CHECK(started.created);
    HWND window = started.window->handle();
    // Right after creation no frame has been presented, so the window must still be hidden.
    CHECK(!IsWindowVisible(window));
    CHECK_EQ(observations().framesPresented, 0);

    // Presenting a frame is a message the view handles, so messages have to be pumped before the
    // first frame is counted.
    CHECK(pumpUntil([] { return observations().framesPresented >= 1; }));
    CHECK(IsWindowVisible(window));
    CHECK(!IsIconic(window) && !IsZoomed(window));
    // Exactly one show request: the first frame showed the window, and nothing showed it earlier.
    CHECK_EQ(started.window->timesShown, 1);

    // Later frames leave the window alone.
    started.window->viewController()->engine()->forceRedraw();
    // Two forced redraws raise the count to at least 3, and the show count must still be 1.
    started.window->viewController()->engine()->forceRedraw();
    CHECK(pumpUntil([] { return observations().framesPresented >= 3; }));
    CHECK_EQ(started.window->timesShown, 1);
}

void theViewIsTheContent() {
    Started started;
    CHECK(started.created);
    HWND window = started.window->handle();
    HWND view = observations().lastView;
    CHECK(view != nullptr);
    CHECK(started.window->content() == view);
    CHECK(GetParent(view) == window);
    // The view fills the client area, and the engine was given the client size, which is smaller
    // than the outer 1280x800.
    const Rect area = clientRectOf(window);
    CHECK_EQ(clientRectOf(view), area);
    CHECK_EQ(observations().lastSize, (engine::Size{area.width, area.height}));
    CHECK(observations().lastProject.entrypointArguments == (std::vector<std::string>{"--one", "dos"}));
    // Creation leaves the keyboard focus on the view, not on the top-level window.
    CHECK(GetFocus() == view);
}

void pluginsRegisteredOnceInOrder() {
    Started started;
    CHECK(started.created);
    const auto& order = engine::plugins::kRegistrationOrder;
    const std::vector<std::string> expected(order.begin(), order.end());
    CHECK(observations().registrarRequests == expected);
    const auto& registrations = standinRegistrations();
    CHECK_EQ(registrations.size(), order.size());
    // Bounded by both sizes so that a size mismatch, already reported above, does not index past
    // either list.
    for (std::size_t i = 0; i < registrations.size() && i < order.size(); ++i) {
        CHECK_EQ(registrations[i].plugin, i);
        CHECK_EQ(registrations[i].registrarName, std::string(order[i]));
    }
    // Presenting frames must not register the plugins a second time.
    CHECK(pumpUntil([] { return observations().framesPresented >= 1; }));
    CHECK_EQ(standinRegistrations().size(), order.size());
}

void theEngineSeesMessagesFirst() {
    Started started;
    CHECK(started.created);
    HWND window = started.window->handle();
    // A message in the WM_APP range that nothing else handles; the engine's answer of 42 comes
    // back as SendMessageW's result.
    constexpr UINT kEngineMessage = WM_APP + 40;
    settings().answers[kEngineMessage] = 42;
    CHECK_EQ(SendMessageW(window, kEngineMessage, 0, 0), LRESULT{42});

    // Answered by the engine: the base handling does not run, so the window stays where it is.
    const Rect before = windowRect(window);
    // The suggested rectangle runs from 400,300 to 1300,1000, where the base handling would move
    // the window.
    RECT suggested{400, 300, 400 + 900, 300 + 700};
    settings().answers[WM_DPICHANGED] = 0;
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    CHECK_EQ(windowRect(window), before);

    // Not answered: the base handling moves it.
    settings().answers.erase(WM_DPICHANGED);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    // The base handling applied the suggestion: left 400, top 300, width 1300-400=900, height
    // 1000-300=700.
    CHECK_EQ(windowRect(window), (Rect{400, 300, 900, 700}));
    const auto& offered = observations().offeredMessages;
    // The engine was offered WM_DPICHANGED both times, whether or not it answered.
    CHECK(std::count(offered.begin(), offered.end(), WM_DPICHANGED) == 2);
}

void fontChangesReloadTheEngineFonts() {
    Started started;
    CHECK(started.created);
    SendMessageW(started.window->handle(), WM_FONTCHANGE, 0, 0);
    CHECK_EQ(observations().fontReloads, 1);
}

void closingReleasesTheEngineAndPostsQuit() {
    Started started;
    CHECK(started.created);
    // Closing posts the quit only when this is set. The failed-engine case leaves it unset and
    // expects -1 from takeQuitMessage.
    started.window->SetQuitWhenClosed(true);
    HWND window = started.window->handle();
    HWND view = observations().lastView;
    CHECK_EQ(observations().liveControllers, 1);

    // WM_CLOSE is sent, not posted, so the window, its view and the controller are all gone before
    // the checks below run.
    SendMessageW(window, WM_CLOSE, 0, 0);
    CHECK(!IsWindow(window));
    CHECK(!IsWindow(view));
    CHECK(started.window->viewController() == nullptr);
    CHECK_EQ(observations().liveControllers, 0);
    CHECK_EQ(takeQuitMessage(), 0);
    // The object goes later, with nothing left to release.
    started.window.reset();
    CHECK_EQ(Win32Window::LiveInstanceCount(), 0);
    CHECK(!Win32Window::ClassRegistered());
}

void aFailedEngineLeavesTheWindowHidden() {
    struct Row {
        const char* label;
        bool applicationExists;
        bool failView;
        // Expected reloads differ: without an application file there is no engine to reload fonts,
        // while an engine that lacks only a view still reloads once.
        int fontReloads;  // an engine without a view still takes the window's messages
    };
    const std::vector<Row> rows = {
        {"no application file", false, false, 0},
        {"no view", true, true, 1},
    };
    for (const Row& row : rows) {
        engine::Project project = startableProject();
        // A relative path that does not exist, so the test engine refuses the project.
        if (!row.applicationExists) project.aotLibraryPath = L"data\\missing\\app.so";
        engine::test_engine::reset();
        settings().failView = row.failView;
        standinRegistrations().clear();
        RecordingDarkFrame frame;
        auto window = std::make_unique<ObservedHostWindow>(project, frame);
        const bool created = window->CreateNativeWindow(L"Velmorant", {10, 10}, {1280, 800});
        HWND handle = window->handle();
        std::printf("  %s\n", row.label);
        CHECK(!created);
        CHECK(IsWindow(handle));
        CHECK(!IsWindowVisible(handle));
        CHECK(observations().registrarRequests.empty());
        CHECK(standinRegistrations().empty());
        // The failed controller is held until the window object goes.
        CHECK_EQ(observations().liveControllers, 1);
        // Messages still flow with a controller that lacks an engine or a view.
        SendMessageW(handle, WM_FONTCHANGE, 0, 0);
        CHECK_EQ(observations().fontReloads, row.fontReloads);

        window.reset();
        CHECK_EQ(observations().liveControllers, 0);
        CHECK(!IsWindow(handle));
        CHECK(!Win32Window::ClassRegistered());
        // No quit is posted, since quit-when-closed was never set on this window.
        CHECK_EQ(takeQuitMessage(), -1);
    }
    // failView lives in the shared settings, so it is cleared rather than left for whatever runs
    // next.
    settings().failView = false;
}

void destroyingTheObjectReleasesEverything() {
    Started started;
    CHECK(started.created);
    HWND window = started.window->handle();
    // The object is destroyed without WM_CLOSE, so its destructor alone must release the
    // controller and destroy the window.
    started.window.reset();
    CHECK_EQ(observations().liveControllers, 0);
    CHECK(!IsWindow(window));
    CHECK_EQ(Win32Window::LiveInstanceCount(), 0);
    CHECK(!Win32Window::ClassRegistered());
}

}  // namespace

int main() {
    return win32::checks::runCases({
        {"hidden until the first frame, then shown once", hiddenUntilTheFirstFrameThenShownOnce},
        {"the engine's view is the window's content", theViewIsTheContent},
        {"native plugins are registered once, in order", pluginsRegisteredOnceInOrder},
        {"the engine sees each message first", theEngineSeesMessagesFirst},
        {"a font change reloads the engine's fonts", fontChangesReloadTheEngineFonts},
        {"closing releases the view controller and posts the quit", closingReleasesTheEngineAndPostsQuit},
        {"an engine that cannot start leaves the window hidden", aFailedEngineLeavesTheWindowHidden},
        {"destroying the window object releases the controller and the window", destroyingTheObjectReleasesEverything},
    });
}
