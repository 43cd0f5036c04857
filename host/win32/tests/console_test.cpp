#include "checks.h"
#include "console.h"

#include <cstdio>
#include <io.h>
#include <string>
#include <windows.h>

using namespace velmorant;

namespace {

// Roles of the child process, started without a console of its own (as from the desktop).
constexpr wchar_t kChildWithoutDebugger[] = L"--child-without-debugger";
constexpr wchar_t kChildOpensConsole[] = L"--child-opens-console";

bool hasConsole() { return GetConsoleWindow() != nullptr; }

int childWithoutDebugger() {
    if (IsDebuggerPresent()) return 2;
    win32::AttachOrOpenConsole();
    return hasConsole() ? 1 : 0;
}

int childOpensConsole() {
    if (hasConsole()) return 2;
    win32::OpenDebugConsole();
    if (!hasConsole()) return 1;
    // Where the run-time can reopen the streams on the console (not under wine, whose C run-time cannot
    // reopen a stream that never had a descriptor), both reach it.
    DWORD mode = 0;
    const bool outOnConsole = GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))), &mode);
    const bool errorsOnConsole = GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))), &mode);
    if (outOnConsole != errorsOnConsole) return 3;
    std::fprintf(stdout, "out\n");
    std::fprintf(stderr, "err\n");
    std::fflush(nullptr);
    return 0;
}

void noConsoleFromTheDesktopWithoutADebugger() {
    CHECK_EQ(win32::checks::runSelf(kChildWithoutDebugger, DETACHED_PROCESS), 0);
}

void theDebugConsoleTakesBothStreams() { CHECK_EQ(win32::checks::runSelf(kChildOpensConsole, DETACHED_PROCESS), 0); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1 && std::wstring(argv[1]) == kChildWithoutDebugger) return childWithoutDebugger();
    if (argc > 1 && std::wstring(argv[1]) == kChildOpensConsole) return childOpensConsole();
    return win32::checks::runCases({
        {"started from the desktop without a debugger, no console opens", noConsoleFromTheDesktopWithoutADebugger},
        {"a debug console receives standard output and error", theDebugConsoleTakesBothStreams},
    });
}
