/*
 * Passes the command line to runProgram and returns its result.
 */
#include "linux/program.h"

int main(int argc, char** argv) { return velmorant::host::runProgram(argc, argv); }
