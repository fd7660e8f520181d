// Status values and the command signature shared by every subsystem.
#pragma once

// Commands and most operations answer one of these three.
constexpr int FALSE = 0;
constexpr int TRUE = 1;
constexpr int ABORT = 2;

// Every command: f is TRUE when the user gave a numeric argument, n is the
// argument (1 by default). Returns TRUE, FALSE or ABORT.
using CommandFunction = int (*)(int f, int n);
