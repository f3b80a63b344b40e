// SPDX-License-Identifier: MIT
// User details and photo: anyone may read them; a user changes their own, an
// administrator anybody's (and only an administrator changes a nickname).
#include <optional>
#include <string>

#include "server/Nicknames.h"
#include "server/handlers/Handlers.h"
#include "storage/Jpeg.h"

namespace tarnix::server {

namespace {

// A photo is what the photo editor makes: a JPEG of 128 x 128. Anything whose header does
// not decode, or promises more than kMaxPhotoSide either way, is not stored, so no client
// is ever handed a picture that would cost it gigabytes to decode.
constexpr int kMaxPhotoSide = 1024;

bool AcceptablePhoto(std::string_view data) {
    const std::optional<PictureSize> size = JpegHeaderSize(data);
    return size && size->width <= kMaxPhotoSide && size->height <= kMaxPhotoSide;
}

}  // namespace

asio::awaitable<void> OnGetInfo(ChatServer& server, ClientPtr client, cmd::GetInfo request) {
    const auto query = [nick = request.nickname](Store& s) { return s.FindByName(nick); };
    std::optional<Account> a = co_await server.Db(query);
    if (!a) {
        server.Drop(*client, "details of no user");
        co_return;
    }
    server.Send(*client, cmd::Encode(cmd::RGetInfo{a->nickname, a->country, a->sex,
                                                   std::to_string(a->age)}));
}

asio::awaitable<void> OnGetPhoto(ChatServer& server, ClientPtr client, cmd::GetPhoto request) {
    const auto query2 = [nick = request.nickname](Store& s) {
        std::optional<std::pair<std::string, std::string>> out;
        if (std::optional<Account> a = s.FindByName(nick)) out.emplace(a->nickname, s.Photo(a->id));
        return out;
    };
    std::optional<std::pair<std::string, std::string>> found = co_await server.Db(query2);
    if (!found) {
        server.Drop(*client, "photo of no user");
        co_return;
    }
    server.Send(*client,
                cmd::Encode(cmd::RGetPhoto{found->first, EscapeBinaryField(found->second)}));
}

asio::awaitable<void> OnSetInfo(ChatServer& server, ClientPtr client, cmd::SetInfo request) {
    const bool admin = client->account.type >= 3;
    const std::string& shown = request.shownUser;
    if (!admin && AsciiLower(shown) != client->folded) {
        server.Drop(*client, "details of another user");
        co_return;
    }
    const auto query3 = [&shown](Store& s) { return s.FindByName(shown); };
    std::optional<Account> target = co_await server.Db(query3);
    if (!target) {
        server.Drop(*client, "details of no user");
        co_return;
    }
    const bool self = target->id == client->account.id;
    const std::string nick = request.nickname.empty() ? target->nickname : request.nickname;
    const bool rename = nick != target->nickname;
    auto refuse = [&](std::string text) {
        server.Send(*client, cmd::Encode(cmd::TechMsg{std::move(text)}));
    };
    if (rename) {
        if (!admin) {
            server.Drop(*client, "rename by a non-administrator");
            co_return;
        }
        if (!ValidNewNickname(nick)) co_return refuse("The nickname " + nick + " is not allowed.");
        if (server.NicknameTaken(nick, target->nickname))
            co_return refuse("The nickname " + nick + " is already taken.");
        if (!self && server.OnlineById(target->id))
            co_return refuse("A user who is online cannot be renamed.");
    }
    const std::string& password = request.password;
    if (!password.empty() && password.size() < 5)
        co_return refuse("A password needs at least 5 characters.");
    if (request.country.size() > kMaxCountryLength) co_return refuse("Unknown country.");

    // The details window fills its password box with the viewer's own password, so an
    // administrator saving someone else's details sends the administrator's password:
    // that must not become the other user's.
    std::string newHash;
    if (!password.empty()) {
        const std::int64_t targetId = target->id;
        client->busy = true;
        const bool same = co_await server.VerifyOff(client, password, target->passwordHash);
        bool adminOwn = false;
        if (!same && !self)
            adminOwn = co_await server.VerifyOff(client, password, client->account.passwordHash);
        if (!same && !adminOwn) newHash = co_await server.HashOff(client, password);
        client->busy = false;
        if (!client->open) co_return;
        const auto query4 = [targetId](Store& s) { return s.FindById(targetId); };
        target = co_await server.Db(query4);
        if (!target) co_return;
    }
    const std::string sex = SexFromGender(request.gender);
    const int age = SafeStrToInt(request.age);
    const std::int64_t targetId = target->id;
    const auto query5 = [&](Store& s) {
        if (!s.UpdateDetails(targetId, nick, request.country, sex, age)) return false;
        if (!newHash.empty()) s.UpdatePassword(targetId, newHash);
        return true;
    };
    // A new nickname is held while it is written (see OnNewUser), and checked again: the
    // password work above let other requests run.
    if (rename) {
        if (server.NicknameTaken(nick, target->nickname))
            co_return refuse("The nickname " + nick + " is already taken.");
        server.NicknameChanged({}, nick);
    }
    bool updated = false;
    try {
        updated = co_await server.Db(query5);
    } catch (const StoreUnavailable&) {
        if (rename) server.NicknameChanged(nick, {});
        throw;
    }
    if (rename) server.NicknameChanged(updated ? target->nickname : nick, {});
    if (!client->open) co_return;
    if (!updated) co_return refuse("The nickname " + nick + " is already taken.");

    if (Client* online = server.OnlineById(target->id)) {
        online->account.country = request.country;
        online->account.sex = sex;
        online->account.age = age;
        if (!newHash.empty()) online->account.passwordHash = newHash;
        // Only the administrator's own session can be renamed while online.
        if (rename) {
            const std::string oldNickname = online->account.nickname;
            server.RenameOnline(*online, nick);
            RenameInRooms(server, *online, oldNickname);
        }
    }
    if (rename) {
        client->renamedFrom = AsciiLower(shown);
        client->renamedTo = nick;
    }
    server.Send(*client, cmd::Encode(cmd::RSetInfo{nick, request.country, sex, std::to_string(age),
                                                   password, shown}));
}

asio::awaitable<void> OnSetPhoto(ChatServer& server, ClientPtr client, cmd::SetPhoto request) {
    const bool admin = client->account.type >= 3;
    std::string shown = request.shownUser;
    if (!client->renamedFrom.empty() && AsciiLower(shown) == client->renamedFrom)
        shown = client->renamedTo;
    if (!admin && AsciiLower(shown) != client->folded) {
        server.Drop(*client, "photo of another user");
        co_return;
    }
    const std::string photo = UnescapeBinaryField(request.photo);
    if (!photo.empty() &&
        (photo.size() > server.Config().photoMaxBytes || !AcceptablePhoto(photo))) {
        server.Drop(*client, "photo too large or not a JPEG");
        co_return;
    }
    const auto query6 = [&](Store& s) {
        std::optional<Account> target = s.FindByName(shown);
        if (target) s.SetPhoto(target->id, photo);
        return target.has_value();
    };
    const bool found = co_await server.Db(query6);
    if (!found) server.Drop(*client, "photo of no user");
}

}  // namespace tarnix::server
