// SPDX-License-Identifier: MIT
// What /proc tells the tests and benchmarks about a process such as tarnixd (Linux).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tarnix::testbot {

// The process's resident memory in KiB (VmRSS); 0 when it is gone.
long ResidentKb(pid_t pid);
// The fields of /proc/pid/stat, or of one thread's (tid), from field 3 (the state) on:
// field n is at n - 3. The command name before them may hold spaces. Empty when gone.
std::vector<std::string> StatFields(pid_t pid, pid_t tid = 0);
// The process's thread IDs, ascending (the main thread's is the process ID).
std::vector<pid_t> ThreadIds(pid_t pid);

}  // namespace tarnix::testbot
