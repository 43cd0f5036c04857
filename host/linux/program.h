#pragma once

namespace velmorant::host {

// The whole program: 0 after the window was closed, 1 when it could not be made.
int runProgram(int argc, char** argv);

}  // namespace velmorant::host
