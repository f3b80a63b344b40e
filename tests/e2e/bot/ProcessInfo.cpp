// SPDX-License-Identifier: MIT
#include "bot/ProcessInfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tarnix::testbot {

long ResidentKb(pid_t pid) {
    // If the process is gone, the file does not open, getline fails at once, and the result is 0.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + std::strlen("VmRSS:"));
    return 0;
}

std::vector<std::string> StatFields(pid_t pid, pid_t tid) {
    std::ifstream in("/proc/" + std::to_string(pid) +
                     (tid ? "/task/" + std::to_string(tid) : std::string()) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The last ')' is used because the command name may itself hold ')' or spaces. The fields
    // start two characters later, after ") ".
    const auto close = text.rfind(')');
    // Also guards the substr below when the text ends right after the ')'.
    if (close == std::string::npos || close + 2 > text.size()) return {};
    std::istringstream rest(text.substr(close + 2));
    return {std::istream_iterator<std::string>(rest), {}};
}

std::vector<pid_t> ThreadIds(pid_t pid) {
    std::vector<pid_t> ids;
    // The error_code overload makes a missing task folder give an empty list instead of throwing.
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        ids.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace tarnix::testbot
