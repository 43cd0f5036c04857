#include "console.h"

#include "velmorant/engine/engine.h"

#include <cstdio>
#include <io.h>
#include <iostream>
#include <windows.h>

namespace velmorant::win32 {

void AttachOrOpenConsole() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) OpenDebugConsole();
}

void OpenDebugConsole() {
    if (!AllocConsole()) return;
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    engine::resyncOutputStreams();
}

}  // namespace velmorant::win32
