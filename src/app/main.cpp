// SPDX-License-Identifier: MIT
#include "session/Startup.h"

// Hands the arguments to RunTarnixChat; its result is the exit code.
int main(int argc, char** argv) { return tarnix::RunTarnixChat(argc, argv); }
