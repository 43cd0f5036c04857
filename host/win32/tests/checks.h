#pragma once
// A small check runner for the Windows test programs (no test framework is built for mingw here).
// A failed check prints where and what, and the case goes on; the program's exit code is the verdict.

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace velmorant::win32::checks {

struct Case {
    const char* name;
    std::function<void()> run;
};

void fail(const char* file, int line, const std::string& what);

// Runs every case, prints one line per case and "N passed, N failed"; 0 when all passed.
int runCases(const std::vector<Case>& cases);

// Runs this test program again as a child with `arguments` appended to its path (the child's main tells
// the role by them) and `creationFlags` for CreateProcess; the child's exit code, or -1 when it could not
// start or did not end after a generous wait.
int runSelf(const std::wstring& arguments, unsigned long creationFlags = 0);

template <typename T>
std::string show(const T& value) {
    std::ostringstream out;
    if constexpr (requires { out << value; }) {
        out << value;
    } else {
        out << "(value)";
    }
    return out.str();
}

}  // namespace velmorant::win32::checks

#define CHECK(condition)                                                                    \
    do {                                                                                    \
        if (!(condition)) ::velmorant::win32::checks::fail(__FILE__, __LINE__, #condition); \
    } while (false)

#define CHECK_EQ(actual, expected)                                                                           \
    do {                                                                                                     \
        const auto& actual_ = (actual);                                                                      \
        const auto& expected_ = (expected);                                                                  \
        if (!(actual_ == expected_)) {                                                                       \
            ::velmorant::win32::checks::fail(__FILE__, __LINE__,                                             \
                                             std::string(#actual " == " #expected ": got ") +                \
                                                 ::velmorant::win32::checks::show(actual_) + ", expected " + \
                                                 ::velmorant::win32::checks::show(expected_));               \
        }                                                                                                    \
    } while (false)
