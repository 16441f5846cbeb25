// SPDX-License-Identifier: GPL-2.0-or-later
// The program from start to exit: options, setup dialog, window, GL driver,
// loading, the main loop and the shutdown in its fixed order.
#pragma once

// Returns the process exit status: 0 after a normal run or Cancel, 2 for a
// bad option, 1 when there is no show to play; fatal errors end the process
// with 1 on their own.
int runProgram(int argc, const char* const* argv);
