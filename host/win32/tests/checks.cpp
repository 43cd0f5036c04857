/*
 * Runs test cases in order and counts each case's failed checks in a counter shared by fail and
 * runCases. runCases zeroes the counter before each case, prints the case name, runs it, and marks
 * the case failed if fail was called at least once while it ran. The program's exit code is the
 * verdict. runSelf starts another copy of the running executable with extra arguments and returns
 * that child's exit code.
 */
#include "checks.h"

#include <windows.h>

namespace velmorant::win32::checks {
namespace {
// Reset by runCases before each case, so it counts only the failures of the case now running.
int caseFailures = 0;
}

void fail(const char* file, int line, const std::string& what) {
    ++caseFailures;
    std::printf("    %s:%d: %s\n", file, line, what.c_str());
    std::fflush(stdout);
}

int runCases(const std::vector<Case>& cases) {
    int passed = 0;
    int failed = 0;
    for (const Case& testCase : cases) {
        caseFailures = 0;
        std::printf("%s\n", testCase.name);
        std::fflush(stdout);
        testCase.run();
        if (caseFailures == 0) {
            ++passed;
        } else {
            ++failed;
            std::printf("  FAILED: %s\n", testCase.name);
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

int runSelf(const std::wstring& arguments, unsigned long creationFlags) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The path is quoted so a folder with spaces stays one argument, and the child sees its role
    // as the first argument after the path.
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, creationFlags, nullptr, nullptr, &startup,
                        &process)) {
        return -1;
    }
    int exitCode = -1;
    // Waits 60000 ms. If the child has not ended by then, it is terminated with code 99, and the
    // caller gets -1 rather than that code.
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        exitCode = static_cast<int>(code);
    } else {
        TerminateProcess(process.hProcess, 99);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

}  // namespace velmorant::win32::checks
