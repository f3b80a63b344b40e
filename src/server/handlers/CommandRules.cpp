// SPDX-License-Identifier: MIT
#include "server/handlers/CommandRules.h"

#include "server/handlers/Handlers.h"

namespace tarnix::server {

const std::unordered_map<std::string_view, CommandRule>& CommandRules() {
    static const std::unordered_map<std::string_view, CommandRule> rules = {
        {"Login", {false, 0, 0, nullptr, &OnLogin}},
        {"NewUser", {false, 0, 0, nullptr, &OnNewUser}},
        {"p", {false, 0, 0, &OnKeepAlive, nullptr}},
        {"GetAllOnLine", {true, 1, 0, &OnGetAllOnLine, nullptr}},
        {"GetCList", {true, 1, 0, &OnGetCList, nullptr}},
        {"AddCList", {true, 1, 0, &OnAddCList, nullptr}},
        {"DelCList", {true, 1, 0, &OnDelCList, nullptr}},
        {"GetBInfo", {true, 1, 0, &OnGetBInfo, nullptr}},
        {"PrivMsg", {true, 2, 0, &OnPrivMsg, nullptr}},
        {"RRPrivMsg", {true, 0, 0, &OnRRPrivMsg, nullptr}},
        {"PrivFile", {true, 2, 0, &OnPrivFile, nullptr}},
        {"RPrivFile", {true, 0, 0, &OnRPrivFile, nullptr}},
        {"GetInfo", {true, 0, 0, &OnGetInfo, nullptr}},
        {"GetPhoto", {true, 0, 0, &OnGetPhoto, nullptr}},
        {"SetInfo", {true, 0, 0, nullptr, &OnSetInfo}},
        {"SetPhoto", {true, 0, 0, &OnSetPhoto, nullptr}},
        {"Find", {true, 0, 0, &OnFind, nullptr}},
        {"GetHList", {true, 2, 0, &OnGetHList, nullptr}},
        {"GetHist", {true, 0, 0, &OnGetHist, nullptr}},
        {"DelHist", {true, 0, 0, &OnDelHist, nullptr}},
    };
    return rules;
}

}  // namespace tarnix::server
