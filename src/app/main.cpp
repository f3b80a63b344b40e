// SPDX-License-Identifier: MIT
#include "core/Startup.h"

int main(int argc, char** argv) { return tarnix::RunTarnixChat(argc, argv); }
