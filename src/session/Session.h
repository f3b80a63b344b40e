// SPDX-License-Identifier: MIT
// The client without its windows: the data module TDM, the dispatcher fed by TDM's server
// connection, and the feature interfaces through which handlers reach windows. The windows
// side (ClientSession) builds one, hands in its window adapters and fills the dispatcher
// from its feature list; tests of the core run it bare. UI thread only.
#pragma once

#include <memory>
#include <string>

#include "client/Data.h"
#include "dispatch/AdminUi.h"
#include "dispatch/BannersUi.h"
#include "dispatch/ContactsUi.h"
#include "dispatch/Dispatcher.h"
#include "dispatch/FindUi.h"
#include "dispatch/FloorUi.h"
#include "dispatch/HistoryUi.h"
#include "dispatch/InfoUi.h"
#include "dispatch/LogonUi.h"
#include "dispatch/MessagesUi.h"
#include "dispatch/RoomsUi.h"
#include "dispatch/VideoUi.h"
#include "rooms/JoinBook.h"

namespace tarnix {

// The windows as handlers see them. A null entry: that feature has no windows, its calls
// do nothing and its queries answer "no window".
struct ClientUi {
    LogonUi* logon = nullptr;
    ContactsUi* contacts = nullptr;
    FindUi* find = nullptr;
    MessagesUi* messages = nullptr;
    RoomsUi* rooms = nullptr;
    BannersUi* banners = nullptr;
    FloorUi* floor = nullptr;      // floor control and moderation in the room windows
    AdminUi* admin = nullptr;      // the "Admins Pack" window
    InfoUi* info = nullptr;        // the user details window
    HistoryUi* history = nullptr;  // the history window
    VideoUi* video = nullptr;      // video publishers in the room windows, video windows
};

class Session {
public:
    // Creates TDM (which reads the data folder) and routes its connection's frame bodies to
    // the dispatcher. The dispatcher starts empty.
    explicit Session(TDMServices services);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The windows side installs its adapters once, before the first read.
    void SetUi(const ClientUi& ui);

    TDM& Dm() { return *dm_; }
    Dispatcher& Handlers() { return dispatcher_; }
    LogonUi& Logon() { return *ui_.logon; }
    ContactsUi& Contacts() { return *ui_.contacts; }
    FindUi& Find() { return *ui_.find; }
    MessagesUi& Messages() { return *ui_.messages; }
    RoomsUi& Rooms() { return *ui_.rooms; }
    BannersUi& Banners() { return *ui_.banners; }
    FloorUi& Floor() { return *ui_.floor; }
    AdminUi& Admin() { return *ui_.admin; }
    InfoUi& Info() { return *ui_.info; }
    HistoryUi& History() { return *ui_.history; }
    VideoUi& Video() { return *ui_.video; }
    // How each room was last entered (memory only).
    JoinBook& Joins() { return joins_; }

    // One frame body from the server connection.
    void MainClientRead(const std::string& body);

private:
    std::unique_ptr<TDM> dm_;
    Dispatcher dispatcher_;
    ClientUi ui_;
    JoinBook joins_;
};

}  // namespace tarnix
