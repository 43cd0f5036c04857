#pragma once

namespace velmorant::win32 {

// Attaches to the console of the process that started this one; failing that, and only while a debugger
// is attached, opens a console of its own (OpenDebugConsole). Otherwise output is lost.
void AttachOrOpenConsole();

// Allocates a console and points the standard output and error streams at it.
void OpenDebugConsole();

}  // namespace velmorant::win32
