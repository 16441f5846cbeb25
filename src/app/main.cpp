// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/winmain.h"

// Hands the arguments to runProgram, whose result becomes the exit status.
int main(int argc, char** argv) { return runProgram(argc, argv); }
