// SPDX-License-Identifier: MIT
// The client's features in one list: the commands each one handles and the contact-list
// menu entries it serves. The session installs them once at start-up.
#pragma once

namespace tarnix {

class Dispatcher;
class RoomWindows;
class TDM;
struct MainFormHooks;

void InstallFeatures(TDM& dm, Dispatcher& dispatcher, MainFormHooks& hooks, RoomWindows& rooms);

}  // namespace tarnix
