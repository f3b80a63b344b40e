// SPDX-License-Identifier: MIT
#include "dispatch/Dispatcher.h"

#include <string>
#include <unordered_map>

#include "contacts/ContactTreeModel.h"
#include "client/Data.h"
#include "protocol/Envelope.h"

namespace tarnix {
namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using HandlerTable = std::unordered_map<std::string, CommandHandler, NameHash, std::equal_to<>>;

HandlerTable& RawTable() {
    static HandlerTable table;
    return table;
}

// The families register on first use, so the table is complete before any dispatch.
HandlerTable& Table() {
    static const bool filled = [] {
        RegisterLogonHandlers();
        RegisterKeepAliveHandlers();
        RegisterPresenceHandlers();
        RegisterContactHandlers();
        RegisterTickerHandlers();
        RegisterMessageHandlers();
        return true;
    }();
    (void)filled;
    return RawTable();
}

}  // namespace

void RegisterCommandHandler(std::string_view name, CommandHandler handler) {
    RawTable()[std::string(name)] = handler;
}

CommandHandler FindCommandHandler(std::string_view name) {
    HandlerTable& table = Table();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

void DispatchCommandText(TDM& dm, std::string_view text) {
    // A burst of presence commands announces its tree changes once, at the end of the body.
    ContactTreeModel& tree = dm.ContactTree();
    tree.BeginBatch();
    std::size_t pos = 0;
    Command command;
    while (SplitCommandAt(text, pos, command)) {
        if (CommandHandler handler = FindCommandHandler(command.name)) handler(dm, command);
    }
    tree.EndBatch();
}

void DispatchFrameBody(TDM& dm, std::string_view body) {
    if (body.size() > 3) {
        DispatchCommandText(dm, UnwrapEnvelope(body));
    } else {
        DispatchCommandText(dm, body);
    }
}

}  // namespace tarnix
