#pragma once
#include <string>
#include <vector>

namespace velmorant::win32 {

// The process's arguments after the program name, as UTF-8, split with the system's rules;
// empty when the command line cannot be split.
std::vector<std::string> CommandLineArgumentsUtf8();

// The same for a given command line.
std::vector<std::string> CommandLineArgumentsUtf8(const wchar_t* commandLine);

}  // namespace velmorant::win32
