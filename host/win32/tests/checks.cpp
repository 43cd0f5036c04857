#include "checks.h"

namespace velmorant::win32::checks {
namespace {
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

}  // namespace velmorant::win32::checks
