// SPDX-License-Identifier: MIT
// The banners and their impression and click totals.
#include "server/store/sqlite/SqliteStore.h"

namespace tarnix::server {

// Only rows with active = 1, in id order.
std::vector<StoredBanner> SqliteStore::ActiveBanners() {
    std::vector<StoredBanner> out;
    Statement* s =
        db_.Prepare("SELECT id, picture, link, seconds FROM banners WHERE active = 1 ORDER BY id");
    if (!s) return out;
    while (s->Step())
        out.push_back({.id = s->Int(0),
                       .picture = s->Text(1),
                       .link = s->Text(2),
                       .seconds = static_cast<int>(s->Int(3))});
    return out;
}

void SqliteStore::AddBannerCounts(const std::vector<BannerCount>& counts) {
    // The whole batch runs in one transaction. An update that fails or names no banner is skipped
    // and the rest still count, while a failed Prepare returns and the destructor rolls everything
    // back.
    Transaction tx(db_);
    for (const BannerCount& c : counts) {
        Statement* s = db_.Prepare(
            "UPDATE banners SET impressions = impressions + ?2, clicks = clicks + ?3 WHERE id = "
            "?1");
        if (!s) return;
        s->Bind(1, c.id).Bind(2, c.impressions).Bind(3, c.clicks);
        s->Run();
    }
    tx.Commit();
}

}  // namespace tarnix::server
