// SPDX-License-Identifier: MIT
#include "server/handlers/CommandRules.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "protocol/commands/Commands.h"
#include "server/handlers/Handlers.h"

namespace tarnix::server {

namespace {

// These values are Rule's needsLogon argument; only Login, NewUser and KeepAlive take kAnyone, so
// they are the only commands a session can send before it has logged on.
constexpr bool kAnyone = false;
constexpr bool kLoggedOn = true;
// This is the minType for administration commands; an entry with no second argument gets 0, which
// any user type meets.
constexpr int kAdministrator = 3;

// tarnixd reads a field a command did not carry as empty, so a short request reaches its
// handler, which drops or refuses it like any other bad request.
template <class Request>
Request DecodeRequest(std::string_view text) {
    Request request;
    cmd::Decode(text, request);
    return request;
}

// OwnName is a pointer to a std::string member, or nullptr for commands that have no own-name
// field; if constexpr then drops the check at compile time and the function just returns true.
template <class Request, std::string Request::*OwnName>
bool NamesSender(ChatServer& server, Client& client, const Request& request) {
    if constexpr (OwnName != nullptr) {
        // Only the request's field is folded here; client.folded is used as stored, so "Alice" in
        // the request matches a sender whose folded name is "alice".
        if (AsciiLower(request.*OwnName) != client.folded) {
            // A mismatch drops the client instead of sending a refusal, and the false return keeps
            // the handler from ever being called.
            server.Drop(client, "names another user");
            return false;
        }
    }
    return true;
}

// The decoded request lives on this stack frame only while the handler runs, because a synchronous
// handler gets it by const reference.
template <class Request, auto Handler, std::string Request::*OwnName>
void RunSync(ChatServer& server, Client& client, std::string_view text) {
    const Request request = DecodeRequest<Request>(text);
    if (NamesSender<Request, OwnName>(server, client, request)) Handler(server, client, request);
}

// Request and ClientPtr are moved into the handler, which takes them by value, so both stay in its
// coroutine frame across its waits.
template <class Request, auto Handler, std::string Request::*OwnName>
asio::awaitable<void> RunAsync(ChatServer& server, ClientPtr client, std::string_view text) {
    Request request = DecodeRequest<Request>(text);
    // If the own-name check fails, this coroutine ends without calling the handler; the drop has
    // already been done.
    if (NamesSender<Request, OwnName>(server, *client, request))
        co_await Handler(server, std::move(client), std::move(request));
}

// The return means "nothing is left to do": true when the request was dropped or Quick finished
// it. For example, a PrivMsg whose sender field names another user returns true without calling
// Quick.
template <class Request, auto Quick, std::string Request::*OwnName>
bool RunQuick(ChatServer& server, const ClientPtr& client, std::string_view text) {
    Request request = DecodeRequest<Request>(text);
    // A request naming someone else is dropped here, and so done with.
    return !NamesSender<Request, OwnName>(server, *client, request) ||
           Quick(server, client, request);
}

// One entry: the request's struct, its handler, the member that must hold the sender's
// own nickname, if any, and for a waiting handler, its common case done at once, if any.
template <class Request, auto Handler, std::string Request::*OwnName = nullptr,
          auto Quick = nullptr>
std::pair<const std::string_view, CommandRule> Rule(bool needsLogon, int minType = 0) {
    // All three runners start null; exactly one of sync or async is filled in below, and quick is
    // filled in only when a Quick is given.
    CommandRule rule{needsLogon, minType, nullptr, nullptr, nullptr};
    // The handler's signature decides which runner it gets. A handler callable as (ChatServer&,
    // Client&, const Request&) runs synchronously; anything else is treated as a coroutine taking
    // ClientPtr and Request, and fails to compile in RunAsync if it is not one.
    if constexpr (std::is_invocable_v<decltype(Handler), ChatServer&, Client&, const Request&>)
        rule.sync = &RunSync<Request, Handler, OwnName>;
    else
        rule.async = &RunAsync<Request, Handler, OwnName>;
    // Quick defaults to nullptr, whose type is std::nullptr_t; passing any function gives a
    // different type, which is how the PrivMsg entry gets its quick path.
    if constexpr (!std::is_same_v<decltype(Quick), std::nullptr_t>)
        rule.quick = &RunQuick<Request, Quick, OwnName>;
    // The map key is the command's own Name. If two entries had the same Name, the map built from
    // the initializer list would keep the first and silently skip the other.
    return {Request::Name, rule};
}

}  // namespace

// The table is a function-local static, built once on the first call with thread-safe
// initialisation, so the reference returned is valid for the rest of the program.
const std::unordered_map<std::string_view, CommandRule>& CommandRules() {
    using namespace cmd;
    // Lookup does not depend on the order of entries; a command's logon and least-type
    // requirements sit in its entry, next to the member that must name the sender.
    static const std::unordered_map<std::string_view, CommandRule> rules = {
        Rule<Login, OnLogin>(kAnyone),
        Rule<NewUser, OnNewUser>(kAnyone),
        Rule<KeepAlive, OnKeepAlive>(kAnyone),
        Rule<GetAllOnLine, OnGetAllOnLine, &GetAllOnLine::nickname>(kLoggedOn),
        Rule<GetCList, OnGetCList, &GetCList::nickname>(kLoggedOn),
        Rule<AddCList, OnAddCList, &AddCList::ownName>(kLoggedOn),
        Rule<DelCList, OnDelCList, &DelCList::ownName>(kLoggedOn),
        Rule<GetBInfo, OnGetBInfo, &GetBInfo::nickname>(kLoggedOn),
        Rule<PrivMsg, OnPrivMsg, &PrivMsg::sender, OnPrivMsgNow>(kLoggedOn),
        Rule<RRPrivMsg, OnRRPrivMsg>(kLoggedOn),
        Rule<PrivFile, OnPrivFile, &PrivFile::sender>(kLoggedOn),
        Rule<RPrivFile, OnRPrivFile>(kLoggedOn),
        Rule<GetInfo, OnGetInfo>(kLoggedOn),
        Rule<GetPhoto, OnGetPhoto>(kLoggedOn),
        Rule<SetInfo, OnSetInfo>(kLoggedOn),
        Rule<SetPhoto, OnSetPhoto>(kLoggedOn),
        Rule<Find, OnFind>(kLoggedOn),
        Rule<GetHList, OnGetHList, &GetHList::nickname>(kLoggedOn),
        Rule<GetHist, OnGetHist>(kLoggedOn),
        Rule<DelHist, OnDelHist>(kLoggedOn),
        Rule<FindHist, OnFindHist, &FindHist::nickname>(kLoggedOn),
        Rule<GetGroups, OnGetGroups, &GetGroups::nickname>(kLoggedOn),
        Rule<GetRooms, OnGetRooms>(kLoggedOn),
        Rule<NewRoom, OnNewRoom, &NewRoom::nickname>(kLoggedOn),
        Rule<JoinRoom, OnJoinRoom, &JoinRoom::nickname>(kLoggedOn),
        Rule<ExitRoom, OnExitRoom, &ExitRoom::nickname>(kLoggedOn),
        Rule<GetChatUsers, OnGetChatUsers>(kLoggedOn),
        Rule<ChatMsg, OnChatMsg, &ChatMsg::sender>(kLoggedOn),
        Rule<Invite, OnInvite, &Invite::inviter>(kLoggedOn),
        Rule<SysMsg, OnSysMsg>(kLoggedOn, kAdministrator),
        Rule<SetHand, OnSetHand, &SetHand::nickname>(kLoggedOn),
        Rule<SetMic, OnSetMic>(kLoggedOn),
        Rule<DelMic, OnDelMic>(kLoggedOn),
        Rule<RemoveAllHand, OnRemoveAllHand>(kLoggedOn),
        Rule<SetVoiceType, OnSetVoiceType>(kLoggedOn),
        Rule<MicON, OnMicON, &MicON::nickname>(kLoggedOn),
        Rule<KikUser, OnKikUser>(kLoggedOn),
        Rule<SetRDot, OnSetRDot>(kLoggedOn),
        Rule<DelRoom, OnDelRoom>(kLoggedOn),
        Rule<ClearChat, OnClearChat>(kLoggedOn),
        Rule<GetBanner, OnGetBanner>(kLoggedOn),
        Rule<ShowBanner, OnShowBanner>(kLoggedOn),
        Rule<ClickBanner, OnClickBanner>(kLoggedOn),
        Rule<GetOnLineCount, OnGetOnLineCount>(kLoggedOn, kAdministrator),
        Rule<GetAInfo, OnGetAInfo>(kLoggedOn, kAdministrator),
        Rule<DelUser, OnDelUser>(kLoggedOn, kAdministrator),
        Rule<CloseUser, OnCloseUser>(kLoggedOn, kAdministrator),
        Rule<SetUserType, OnSetUserType>(kLoggedOn, kAdministrator),
        Rule<SetRest, OnSetRest>(kLoggedOn, kAdministrator),
        Rule<SetUColor, OnSetUColor>(kLoggedOn, kAdministrator),
        Rule<MoveUser, OnMoveUser>(kLoggedOn, kAdministrator),
        Rule<DelGroup, OnDelGroup>(kLoggedOn, kAdministrator),
        Rule<SetCodec, OnSetCodec>(kLoggedOn, kAdministrator),
        Rule<GetBlack, OnGetBlack>(kLoggedOn, kAdministrator),
        Rule<AddBlack, OnAddBlack>(kLoggedOn, kAdministrator),
        Rule<EditBlack, OnEditBlack>(kLoggedOn, kAdministrator),
        Rule<DelBlack, OnDelBlack>(kLoggedOn, kAdministrator),
        Rule<GetInfoList, OnGetInfoList>(kLoggedOn, kAdministrator),
        Rule<AddInfoList, OnAddInfoList>(kLoggedOn, kAdministrator),
        Rule<DelInfoList, OnDelInfoList>(kLoggedOn, kAdministrator),
        Rule<SetPass, OnSetPass>(kLoggedOn, kAdministrator),
        Rule<VCapON, OnVCapON, &VCapON::nickname>(kLoggedOn),
        Rule<VCapOFF, OnVCapOFF, &VCapOFF::nickname>(kLoggedOn),
        Rule<VCapFrom, OnVCapFrom, &VCapFrom::nickname>(kLoggedOn),
        Rule<GetVideoUsers, OnGetVideoUsers, &GetVideoUsers::nickname>(kLoggedOn),
    };
    // This returns the static by reference, so callers share the one table and never copy it.
    return rules;
}

}  // namespace tarnix::server
