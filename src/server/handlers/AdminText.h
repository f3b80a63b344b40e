// SPDX-License-Identifier: MIT
// What tarnixd tells an administrator (TechMsg) and a user it logs off (CloseUser) about
// the administration commands, in one place so that the texts stay the same everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnix::server {

// Longest text of a system message or of a CloseUser, and of an info line, in bytes.
constexpr std::size_t kMaxAdminText = 1000;
// The refusal texts below write these limits out as numbers (1000 in TextTooLong, 255 in
// BadInfoLine, 5 in ShortPassword), so changing a constant means changing its text too.
constexpr std::size_t kMaxInfoLine = 255;
// OnSetInfo checks password.size() < 5 with a literal rather than this constant, so the two have
// to move together.
constexpr std::size_t kMinPassword = 5;

namespace AdminText {

// Refusals: nothing was changed.
inline std::string NoUser(std::string_view nick) {
    // Each refusal is one full sentence ending in a full stop, and the name goes in as given, with
    // no quotes or escaping: "bob" gives "There is no user bob."
    return "There is no user " + std::string(nick) + ".";
}
inline std::string NotOnline(std::string_view nick) {
    return "User " + std::string(nick) + " is not online.";
}
inline std::string NoGroup(std::string_view group) {
    return "There is no group " + std::string(group) + ".";
}
inline std::string NoRoom(std::string_view room) {
    return "There is no room " + std::string(room) + ".";
}
inline std::string BadDate(std::string_view date) {
    return "The date " + std::string(date) + " is not a real date (YYYYMMDD).";
}
// Type 3 is the least type CommandRules requires for every administration command, so the top of
// this range is the administrator.
inline std::string BadType() { return "The user type must be 0, 1, 2 or 3."; }
inline std::string BadCodec() { return "The voice codec must be a number from 0 to 32."; }
// 16777215 is 2^24 − 1, the largest value that 24 bits hold.
inline std::string BadColor() { return "The colour must be a number from 0 to 16777215."; }
inline std::string BadRights() { return "The restrictions must be four characters 0 or 1."; }
inline std::string BadPermissions() { return "Painter and echo permissions must be 0 or 1."; }
inline std::string BadInfoLine() { return "An info line has 1 to 255 bytes."; }
inline std::string TextTooLong() { return "The text is longer than 1000 bytes."; }
inline std::string ShortPassword() { return "A password needs at least 5 characters."; }
inline std::string BadBanName() { return "A black-listed name has 1 to 26 bytes."; }
// 45 characters is the longest text form of an IPv6 address that has an IPv4 part written into it.
inline std::string BadBanAddress() {
    return "The IP address has at most 45 characters, the MAC address at most 50.";
}
// These three refusals stop an administrator from acting on their own account.
inline std::string OwnDelete() { return "You cannot delete your own account."; }
inline std::string OwnType() { return "You cannot change your own user type."; }
inline std::string OwnBan() { return "You cannot ban your own account."; }
inline std::string Listed(std::string_view nick) {
    return "User " + std::string(nick) + " is on the black list already.";
}
inline std::string NotListed(std::string_view nick) {
    return "User " + std::string(nick) + " is not on the black list.";
}
inline std::string InfoLineExists() { return "This info line exists already."; }
inline std::string NoInfoLine() { return "There is no such info line."; }

// Done.
inline std::string UserDeleted(std::string_view nick) {
    return "User " + std::string(nick) + " deleted";
}
inline std::string SessionClosed(std::string_view nick) {
    return "Session of " + std::string(nick) + " closed";
}
inline std::string TypeChanged(std::string_view nick) {
    return "User type of " + std::string(nick) + " changed";
}
inline std::string PermissionsChanged(std::string_view nick) {
    return "Painter and echo permissions of " + std::string(nick) + " changed";
}
inline std::string Moved(std::string_view nick, std::string_view room) {
    return std::string(nick) + " moved to room " + std::string(room);
}
inline std::string GroupDeleted(std::string_view group) {
    return "Group " + std::string(group) + " deleted";
}
// std::to_string writes the codec in decimal: room Lobby with 7 gives "Voice codec of room Lobby
// set to 7".
inline std::string CodecSet(std::string_view room, int codec) {
    return "Voice codec of room " + std::string(room) + " set to " + std::to_string(codec);
}
inline std::string PasswordChanged(std::string_view nick) {
    return "Password of " + std::string(nick) + " changed";
}

// To the user whose session ends (CloseUser).
inline std::string Deleted() { return "Your account has been deleted by an administrator."; }
inline std::string Banned() { return "You have been banned by an administrator."; }

}  // namespace AdminText
}  // namespace tarnix::server
