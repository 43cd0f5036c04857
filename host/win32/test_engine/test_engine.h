#pragma once
// An engine for the Windows host where no UI engine library exists (mingw, wine): its view is a plain
// child window, "presenting a frame" is a message the view handles, and everything the host asks of it
// is recorded for tests to read. It refuses a project whose compiled application file is missing, as a
// real engine does.

#include "velmorant/engine/engine.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include <windows.h>

namespace velmorant::engine::test_engine {

struct Settings {
    unsigned monitorDpi = 0;  // 0: the monitor's own
    bool failView = false;    // the engine starts but no view can be made
    // Top-level messages the engine answers itself, with this result.
    std::map<unsigned, std::intptr_t> answers;
};

struct Observations {
    std::vector<std::string> registrarRequests;  // plugin names, in the order asked for
    std::vector<unsigned> offeredMessages;
    int fontReloads = 0;
    int framesPresented = 0;
    int liveControllers = 0;
    int controllersMade = 0;
    Project lastProject;
    Size lastSize;
    HWND lastView = nullptr;
};

Settings& settings();
Observations& observations();
// Back to the defaults, nothing observed (live controllers are kept: they are facts, not settings).
void reset();

}  // namespace velmorant::engine::test_engine
