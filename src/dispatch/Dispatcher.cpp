// SPDX-License-Identifier: MIT
#include "dispatch/Dispatcher.h"

#include "client/Data.h"
#include "client/UiThread.h"
#include "contacts/ContactTreeModel.h"
#include "protocol/Envelope.h"
#include "session/Session.h"

namespace tarnix {

void Dispatcher::Register(std::string_view name, CommandHandler handler) {
    // The transparent NameHash and equal_to<> let Find look up a string_view without building a
    // std::string key.
    table_[std::string(name)] = handler;
}

Dispatcher::CommandHandler Dispatcher::Find(std::string_view name) const {
    auto it = table_.find(name);
    return it == table_.end() ? nullptr : it->second;
}

void Dispatcher::DispatchCommandText(Session& session, std::string_view text) const {
    AssertUiThread();
    // A burst of presence or member commands announces its tree changes once, at the end of
    // the body.
    ContactTreeModel& tree = session.Dm().ContactTree();
    // The room batch opens inside the tree batch and closes first, so every change made by one
    // body is announced together at the end.
    tree.BeginBatch();
    session.Rooms().BeginBatch();
    std::size_t pos = 0;
    Command command;
    // SplitCommandAt advances pos through text; a command with no registered handler is skipped.
    while (SplitCommandAt(text, pos, command)) {
        if (CommandHandler handler = Find(command.name)) handler(session, command);
    }
    session.Rooms().EndBatch();
    tree.EndBatch();
}

void Dispatcher::DispatchFrameBody(Session& session, std::string_view body) const {
    // A body of 3 bytes or fewer, such as the bare keep-alive command name, is split as it stands
    // without unwrapping.
    if (body.size() > 3) {
        DispatchCommandText(session, UnwrapEnvelope(body, session.Dm().Settings.Envelope));
    } else {
        DispatchCommandText(session, body);
    }
}

}  // namespace tarnix
