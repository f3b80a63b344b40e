// SPDX-License-Identifier: MIT
// Banners and shared drawings end to end: a real tarnixd whose web host serves the banner
// pictures, the client in this process on its real server connection (user alice), and a
// protocol bot as bob in the same room.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <vector>

#include "bot/Bot.h"
#include "bot/TarnixdProcess.h"
#include "logon/First.h"
#include "messages/ConversationView.h"
#include "messages/MessageComposer.h"
#include "rooms/Banner.h"
#include "rooms/Chat.h"
#include "rooms/PaintPad.h"
#include "rooms/RoomText.h"
#include "rooms/RoomWindows.h"
#include "session/Startup.h"
#include "storage/GifEncoder.h"
#include "support/LiveClientTest.h"
#include "support/WaitUntil.h"

namespace tarnix::test {
namespace {

using testbot::Bot;
using testbot::TarnixdProcess;

// Rows of one query on the server's database, each row its columns joined by '|'.
std::vector<std::string> Query(const std::filesystem::path& db, const char* sql) {
    std::vector<std::string> rows;
    sqlite3* handle = nullptr;
    if (sqlite3_open(db.c_str(), &handle) != SQLITE_OK) return rows;
    sqlite3_busy_timeout(handle, 2000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (i) row += '|';
                const auto* text = sqlite3_column_text(stmt, i);
                row += text ? reinterpret_cast<const char*>(text) : "";
            }
            rows.push_back(row);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return rows;
}

class BannersE2ETest : public LiveClientTest {
protected:
    void SetUp() override {
        testbot::TarnixdProcess::Options options;
        // Every report written at once, so the database shows it without waiting for a batch.
        options.config = "[banners]\ncount_batch = 1\n";
        ASSERT_NO_FATAL_FAILURE(StartServer(options));
        // The demo banners turn every second rather than every thirty.
        Query(server_->DbPath(), "UPDATE banners SET seconds = 1");
        ASSERT_EQ(Query(server_->DbPath(), "SELECT DISTINCT seconds FROM banners"),
                  std::vector<std::string>{"1"});
        ASSERT_NO_FATAL_FAILURE(StartClientAsAlice(6001));
    }

    void TearDown() override {
        session_.reset();
        bob_.reset();
        LiveClientTest::TearDown();
    }

    // alice enters the Lobby as the join window does; her room window opens.
    TChatForm* AliceInLobby() {
        dm_->SendCommand(cmd::Encode(cmd::JoinRoom{.nickname = "alice",
                                                   .group = "General",
                                                   .room = "Lobby",
                                                   .password = {},
                                                   .invisible = "0",
                                                   .fieldCount = 5}));
        TChatForm* form = nullptr;
        WaitUntil([&] { return (form = CurrentChatForm(*dm_)) != nullptr; });
        return form;
    }

    void BobInLobby() {
        bob_ = std::make_unique<Bot>();
        ASSERT_TRUE(bob_->Connect(server_->ChatPort()));
        ASSERT_TRUE(bob_->LoginOk("bob", "bob123"));
        bob_->Send(cmd::JoinRoom{"bob", "General", "Lobby", "", "0", ""});
        ASSERT_TRUE(bob_->WaitFor<cmd::RJoinRoom>());
    }

    template <class C>
    std::optional<C> BobGets(const std::function<bool(const C&)>& match) {
        return Gets<C>(*bob_, match);
    }

    std::unique_ptr<Bot> bob_;
};

TEST_F(BannersE2ETest, BannersTurnAtTheServersPaceAndAreCounted) {
    TChatForm* form = AliceInLobby();
    ASSERT_NE(form, nullptr);
    std::vector<std::string> opened;
    form->Banner1->SetUrlOpener([&](const std::string& a) { opened.push_back(a); });

    // The first banner's picture comes from the server's web host.
    ASSERT_TRUE(WaitUntil([&] { return !form->Banner1->Picture().isNull(); }));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(form->BannerPanel->isVisible());
    EXPECT_EQ(form->Banner1->Picture().size(), QSize(468, 60));
    const std::string firstId = form->BannerId;
    const QImage firstPicture = form->Banner1->Picture();
    EXPECT_TRUE(QUrl(QString::fromStdString(form->Banner1->GetURL))
                    .path()
                    .startsWith(QStringLiteral("/banners/banner")));
    form->BannerClick();
    form->BannerClick();
    EXPECT_EQ(opened.size(), 2u);

    // The next one follows after the server's interval, not before.
    ASSERT_TRUE(WaitUntil(
        [&] { return form->BannerId != firstId && form->Banner1->Picture() != firstPicture; }));
    EXPECT_GE(clock.elapsed(), 900);

    // Counted once per serving: one click on the first banner, an impression on each.
    ASSERT_TRUE(WaitUntil([&] {
        return Query(server_->DbPath(), "SELECT count(*) FROM banners WHERE impressions > 0") ==
               std::vector<std::string>{"2"};
    }));
    EXPECT_EQ(Query(server_->DbPath(), "SELECT id, clicks FROM banners WHERE clicks > 0"),
              std::vector<std::string>{firstId + "|1"});
}

TEST_F(BannersE2ETest, DrawingsTravelBothWays) {
    BobInLobby();
    TChatForm* form = AliceInLobby();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(dm_->Own.PaintAllowed);

    // alice draws a red stroke and sends it; bob gets a GIF of her pad.
    form->Composer()->SetFontColor(0x0000FF);
    form->PaintButClick();
    ASSERT_TRUE(form->PadShown());
    PaintPad* pad = form->PaintImage;
    pad->Press(QPoint(20, 20), Qt::LeftButton);
    pad->Move(QPoint(120, 40));
    pad->Release();
    form->SendButClick();
    const auto drawn =
        BobGets<cmd::ChatMsg>([](const cmd::ChatMsg& m) { return !m.picture.empty(); });
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->sender, "alice");
    EXPECT_TRUE(HasRoomTextHeader(drawn->html, "alice"));
    QImage got;
    ASSERT_TRUE(
        got.loadFromData(QByteArray::fromStdString(UnescapeBinaryField(drawn->picture)), "GIF"));
    EXPECT_EQ(got.size(), pad->size());
    EXPECT_EQ(got.pixelColor(70, 30), QColor(Qt::red));

    // bob's drawing shows in alice's view, from its own file.
    const std::vector<std::uint32_t> blue(40 * 20, 0xFF0000FF);
    const std::string gif = EncodeGif(40, 20, blue);
    ASSERT_FALSE(gif.empty());
    bob_->Send(
        cmd::ChatMsg{"Lobby", "bob", RoomTextHeader("#000000", "bob"), EscapeBinaryField(gif)});
    const auto hasBobsLine = [&] {
        const ViewLineList& lines = form->View()->Lines();
        for (std::size_t i = 0; i < lines.Size(); ++i)
            if (lines.At(i).starts_with(RoomTextHeader("#000000", "bob"))) return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil(hasBobsLine));
    const QStringList files = QDir(dir_.path() + QStringLiteral("/Data/Temp"))
                                  .entryList({QStringLiteral("*.gif")}, QDir::Files, QDir::Name);
    // alice's own drawing came back too: two files, bob's the later one.
    ASSERT_EQ(files.size(), 2);
    QFile file(dir_.path() + QStringLiteral("/Data/Temp/") + files.last());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), gif);
}

}  // namespace
}  // namespace tarnix::test
