// SPDX-License-Identifier: MIT
// Banners for the room windows: the next one in turn for each GetBanner, and the
// impressions and clicks the clients report, counted once per serving and written in
// batches.
#include <algorithm>
#include <string>
#include <vector>

#include "protocol/Ascii.h"
#include "protocol/pub.h"
#include "server/handlers/Handlers.h"
#include "server/store/Store.h"

namespace tarnix::server {

namespace {

// A room window's component name is short; the echo is capped all the same.
constexpr std::size_t kMaxWindowName = 64;

bool IsWebAddress(std::string_view address) {
    const std::string lower = AsciiLower(address);
    return lower.starts_with("http://") || lower.starts_with("https://");
}

// Only pictures the clients can show: GIF or JPEG, by name.
bool IsBannerPicture(std::string_view picture) {
    const std::string lower = AsciiLower(picture);
    if (lower.find("://") != std::string::npos && !IsWebAddress(lower)) return false;
    return lower.ends_with(".gif") || lower.ends_with(".jpg");
}

// Where the web host is, as this client can reach it.
std::string WebBase(const ServerConfig& config, const Client& client) {
    std::string base = config.webBaseUrl;
    if (base.empty()) {
        std::string host = client.conn->LocalAddress();
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        base = "http://" + host + ":" + std::to_string(config.httpAnnouncePort);
    }
    if (!base.ends_with('/')) base += '/';
    return base;
}

asio::awaitable<void> Report(ChatServer& server, Client& client, std::string_view bannerId,
                             bool click) {
    RoomRegistry& rooms = server.Rooms();
    if (!rooms.CountBanner(client, SafeStrToInt(bannerId), click)) {
        server.Drop(client, "banner report without a serving");
        co_return;
    }
    if (rooms.PendingBannerEvents() < static_cast<std::size_t>(server.Config().bannerCountBatch))
        co_return;
    // Taken before the wait, so the counts that arrive meanwhile start the next batch.
    const std::vector<BannerCount> counts = rooms.TakeBannerCounts();
    const auto query = [&counts](Store& s) {
        s.AddBannerCounts(counts);
        return true;
    };
    co_await server.Db(query);
}

}  // namespace

asio::awaitable<void> OnGetBanner(ChatServer& server, ClientPtr client, cmd::GetBanner request) {
    const auto query = [](Store& s) { return s.ActiveBanners(); };
    std::vector<StoredBanner> banners = co_await server.Db(query);
    if (!client->open) co_return;
    std::erase_if(banners, [](const StoredBanner& b) { return !IsBannerPicture(b.picture); });
    // No banner: no answer, and the client's rotation stops.
    if (banners.empty()) co_return;
    const std::int32_t key = SafeStrToInt(request.key);
    const std::size_t index = key > 0 ? static_cast<std::size_t>(key) % banners.size() : 0;
    const StoredBanner& banner = banners[index];
    std::string picture = banner.picture;
    if (!IsWebAddress(picture)) {
        while (picture.starts_with('/')) picture.erase(0, 1);
        picture = WebBase(server.Config(), *client) + picture;
    }
    server.Rooms().ServeBanner(*client, banner.id);
    server.Send(*client, cmd::Encode(cmd::Banner{
                             .key = std::to_string((index + 1) % banners.size()),
                             .pictureUrl = picture,
                             .clickUrl = IsWebAddress(banner.link) ? banner.link : std::string(),
                             .seconds = std::to_string(std::max(0, banner.seconds)),
                             .window = request.window.substr(0, kMaxWindowName),
                             .bannerId = std::to_string(banner.id)}));
}

asio::awaitable<void> OnShowBanner(ChatServer& server, ClientPtr client, cmd::ShowBanner request) {
    co_await Report(server, *client, request.bannerId, false);
}

asio::awaitable<void> OnClickBanner(ChatServer& server, ClientPtr client,
                                    cmd::ClickBanner request) {
    co_await Report(server, *client, request.bannerId, true);
}

}  // namespace tarnix::server
