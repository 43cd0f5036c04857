/*
 * Splits a wide command line with CommandLineToArgvW, drops the program name at index 0, converts
 * each argument to UTF-8 and frees the system's array.
 */
#include "command_line.h"

#include "wide_to_utf8.h"

#include <windows.h>
#include <shellapi.h>

namespace velmorant::win32 {

std::vector<std::string> CommandLineArgumentsUtf8(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    // A failed split yields no arguments.
    if (!arguments) return {};
    std::vector<std::string> utf8;
    for (int i = 1; i < count; ++i) utf8.push_back(WideToUtf8(arguments[i]));
    LocalFree(arguments);
    return utf8;
}

std::vector<std::string> CommandLineArgumentsUtf8() { return CommandLineArgumentsUtf8(GetCommandLineW()); }

}  // namespace velmorant::win32
