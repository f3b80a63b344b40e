// SPDX-License-Identifier: MIT
#include "platform/ServerConnection.h"

namespace tarnix {

void ServerConnection::ScheduleRead() {
    if (passScheduled_) return;
    passScheduled_ = true;
    QMetaObject::invokeMethod(this, &ServerConnection::ReadPass, Qt::QueuedConnection);
}

void ServerConnection::ReadNow() { ReadPass(); }

void ServerConnection::DropUnread() { unread_.clear(); }

void ServerConnection::ReadPass() {
    // Cleared first: data that arrives while a handler below runs a nested loop schedules
    // a pass of its own, which that loop runs.
    passScheduled_ = false;
    std::vector<std::string> arrived;
    TakeBodies(arrived);
    for (std::string& body : arrived) unread_.push_back(std::move(body));
    if (unread_.empty()) return;
    emit ReadBegin();
    for (;;) {
        if (unread_.empty()) {
            arrived.clear();
            TakeBodies(arrived);
            if (arrived.empty()) break;
            for (std::string& body : arrived) unread_.push_back(std::move(body));
        }
        // Taken off the queue before the handler runs: a nested pass goes on with the next.
        const std::string body = std::move(unread_.front());
        unread_.pop_front();
        emit Read(body);
    }
    emit ReadEnd();
}

}  // namespace tarnix
