#include "console.h"

#include "velmorant/engine/engine.h"

#include <cstdio>
#include <io.h>
#include <iostream>
#include <windows.h>

namespace velmorant::win32 {

namespace {

bool ReopenOnConsole(FILE* stream) {
    FILE* reopened = nullptr;
    // Some C run-times report success without giving a stream; the stream is not on the console then either.
    return freopen_s(&reopened, "CONOUT$", "w", stream) == 0 && reopened != nullptr;
}

}  // namespace

void AttachOrOpenConsole() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) OpenDebugConsole();
}

void OpenDebugConsole() {
    if (!AllocConsole()) return;
    if (!ReopenOnConsole(stdout)) _dup2(_fileno(stdout), 1);
    if (!ReopenOnConsole(stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    engine::resyncOutputStreams();
}

}  // namespace velmorant::win32
