// SPDX-License-Identifier: MIT
// User details, the photo and the history end to end: a real tarnixd, the client in this
// process on its real connection, protocol bots as the other users.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "bot/Bot.h"
#include "bot/TarnixdProcess.h"
#include "contacts/Info.h"
#include "contacts/Main.h"
#include "contacts/PhotoEdit.h"
#include "history/History.h"
#include "messages/HtmlView.h"
#include "protocol/pub.h"
#include "storage/Jpeg.h"
#include "support/LiveClientTest.h"
#include "support/WaitUntil.h"

namespace tarnix::test {
namespace {

using testbot::Bot;
using testbot::TarnixdProcess;

// The server's options and its temporary folder belong to the fixture, so RestartServer can start
// a new tarnixd over the same folder. Data written before a restart is therefore still there after
// it, as the first test checks.
class DetailsHistoryE2ETest : public LiveClientTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(serverDir_.isValid());
        // The folder outlives every server process, because the QTemporaryDir is removed only with
        // the fixture.
        options_.dir = serverDir_.path().toStdString();
        ASSERT_NO_FATAL_FAILURE(StartServer(options_));
    }
    // Teardown order: client session first, then the bots' connections, then the base fixture.
    void TearDown() override {
        session_.reset();
        bots_.clear();
        LiveClientTest::TearDown();
    }

    // The bots are owned by bots_. Each Bot sits behind a unique_ptr, so a returned reference
    // stays valid while more bots are added, until bots_ is cleared.
    Bot& LogOnBot(const std::string& nick, const std::string& password) {
        bots_.push_back(std::make_unique<Bot>());
        Bot& bot = *bots_.back();
        EXPECT_TRUE(bot.Connect(server_->ChatPort()));
        EXPECT_TRUE(bot.LoginOk(nick, password)) << nick;
        return bot;
    }

    // What a bot is told about nick: details and photo.
    std::pair<std::optional<cmd::RGetInfo>, std::optional<cmd::RGetPhoto>> Ask(
        Bot& bot, const std::string& nick) {
        // Both requests go out before either answer is read. A missing answer shows up as an empty
        // optional in the pair.
        bot.Send(cmd::GetInfo{nick});
        bot.Send(cmd::GetPhoto{nick});
        auto info = Gets<cmd::RGetInfo>(bot);
        auto photo = Gets<cmd::RGetPhoto>(bot);
        return {info, photo};
    }

    void RestartServer() {
        server_->Stop();
        // The old bots were connected to the stopped process. Any Bot& taken from LogOnBot before
        // this call dangles afterwards.
        bots_.clear();
        server_ = std::make_unique<TarnixdProcess>(options_);
        ASSERT_TRUE(server_->Start()) << server_->Error();
    }

    QTemporaryDir serverDir_;
    TarnixdProcess::Options options_;
    std::vector<std::unique_ptr<Bot>> bots_;
};

TEST_F(DetailsHistoryE2ETest, OwnDetailsAndAnEditedPhotoReachOthersAndSurviveARestart) {
    ASSERT_NO_FATAL_FAILURE(StartClientAsAlice(0));
    MainForm->SendMyInfo();
    ASSERT_TRUE(WaitUntil([] { return InfoForm && InfoForm->Editing(); }));
    // A 400x300 solid red picture, saved as BMP, is what the photo editor loads.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 40));
    const QString bmp = Path(QStringLiteral("me.bmp"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    InfoForm->ChangePhoto();
    ASSERT_NE(PhotoForm, nullptr);
    ASSERT_TRUE(PhotoForm->LoadFile(bmp));
    PhotoForm->Apply();
    InfoForm->AgeBox()->setText(QStringLiteral("29"));
    InfoForm->Save();

    const auto check = [&](Bot& bot) {
        std::optional<cmd::RGetPhoto> photo;
        // Each poll sends new requests until the server reports age 29 and a non-empty photo,
        // because Save completes asynchronously.
        ASSERT_TRUE(WaitUntil([&] {
            const auto [info, p] = Ask(bot, "alice");
            photo = p;
            return info && info->age == "29" && p && !p->photo.empty();
        }));
        const std::string jpeg = UnescapeBinaryField(photo->photo);
        // The 400x300 picture reaches the server as a 128x128 JPEG.
        EXPECT_EQ(JpegHeaderSize(jpeg), (PictureSize{128, 128}));
        const std::optional<DecodedPicture> decoded = DecodeJpegScaled(jpeg);
        ASSERT_TRUE(decoded);
        // The tolerance of 8 allows for JPEG loss.
        EXPECT_NEAR(decoded->pixels[2], 200, 8);  // red, as B G R X
    };
    check(LogOnBot("bob", "bob123"));
    // The client is gone before the restart, so the second check sees only what the server kept.
    session_.reset();
    ASSERT_NO_FATAL_FAILURE(RestartServer());
    check(LogOnBot("carol", "carol123"));
}

TEST_F(DetailsHistoryE2ETest, AnAdministratorEditsAUserWhosePasswordStillWorks) {
    ASSERT_NO_FATAL_FAILURE(StartClientAs(0, QStringLiteral("admin"), QStringLiteral("admin123")));
    MainForm->SendUserInfo(QStringLiteral("bob"));
    ASSERT_TRUE(
        WaitUntil([] { return InfoForm && InfoForm->ShownUser() == QStringLiteral("bob"); }));
    ASSERT_TRUE(InfoForm->Editing());
    EXPECT_TRUE(InfoForm->NickBox()->isEnabled());
    // The password box starts empty when the administrator edits another user.
    EXPECT_TRUE(InfoForm->PassBox()->text().isEmpty());
    InfoForm->AgeBox()->setText(QStringLiteral("44"));
    InfoForm->Save();
    Bot& bot = LogOnBot("carol", "carol123");
    ASSERT_TRUE(WaitUntil([&] {
        const auto [info, photo] = Ask(bot, "bob");
        return info && info->age == "44";
    }));
    // bob still logs on with his old password after an edit made with the password box empty.
    Bot& bob = LogOnBot("bob", "bob123");
    EXPECT_TRUE(bob.Connected());
}

TEST_F(DetailsHistoryE2ETest, HistoryIsListedShownSavedSearchedAndDeletedForOneSide) {
    ASSERT_NO_FATAL_FAILURE(StartClientAsAlice(0));
    Bot& bob = LogOnBot("bob", "bob123");
    Bot& carol = LogOnBot("carol", "carol123");
    bob.Send(cmd::PrivMsg{"alice", "bob", "green <b>tea</b> caf\xE9", "w1", ""});
    carol.Send(cmd::PrivMsg{"alice", "carol", "tea for two", "w2", ""});
    bob.Send(cmd::PrivMsg{"carol", "bob", "secret tea", "w3", ""});
    // When carol receives bob's message, bob's two messages have passed through the server before
    // the history is requested.
    ASSERT_TRUE(Gets<cmd::PrivMsgToClient>(carol));

    session_->Hooks().showHistory();
    ASSERT_NE(HistoryForm, nullptr);
    // Two partners are listed, bob and carol. Their row order is not assumed, so bob's row is
    // searched for.
    ASSERT_TRUE(WaitUntil([] { return HistoryForm->HTable()->rowCount() == 2; }));
    int bobRow = -1;
    for (int r = 0; r < 2; ++r)
        if (HistoryForm->HTable()->item(r, 1)->text() == QStringLiteral("bob")) bobRow = r;
    ASSERT_GE(bobRow, 0);
    HistoryForm->Grid()->setCurrentIndex(HistoryForm->HTable()->index(bobRow, 0));
    HistoryForm->Get();
    ASSERT_TRUE(WaitUntil([] { return !HistoryForm->HistoryText().empty(); }));
    EXPECT_EQ(HistoryForm->Title(),
              QStringLiteral("bob(") + QString::fromStdString(bob.UserId()) + QLatin1Char(')'));
    EXPECT_NE(HistoryForm->HistoryText().find("green <b>tea</b> caf\xE9"), std::string::npos);

    // The answered path has no extension; the saved file gets ".htm" added.
    dialogs_.fileAnswers = {Path(QStringLiteral("History/bob"))};
    HistoryForm->SaveTo();
    QFile saved(Path(QStringLiteral("History/bob.htm")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), HistoryForm->HistoryText());

    // The search finds the word with both partners, never in bob and carol's line.
    const auto search = [&](const QString& words) {
        HistoryForm->SearchBox()->setText(words);
        HistoryForm->Search();
        // The wait's result is ignored; after a timeout the search simply returns whatever text is
        // shown.
        WaitUntil([] {
            return HistoryForm->ChMemo()->LineCount() > 0 ||
                   HistoryForm->Title().startsWith(QStringLiteral("Nothing"));
        });
        return HistoryForm->HistoryText();
    };
    // Searching for "TEA" finds "tea", so the search ignores case.
    std::string hits = search(QStringLiteral("TEA"));
    EXPECT_EQ(HistoryForm->HTable()->rowCount(), 2);
    EXPECT_NE(hits.find("green <b>tea</b>"), std::string::npos);
    EXPECT_NE(hits.find("tea for two"), std::string::npos);
    EXPECT_EQ(hits.find("secret"), std::string::npos);
    // The bob-carol message is never found, because alice was not part of that conversation.
    EXPECT_TRUE(search(QStringLiteral("secret")).empty());

    // Deleted for alice only: bob still has his copy, alice's search no longer finds it.
    HistoryForm->Refresh();
    ASSERT_TRUE(WaitUntil([] { return HistoryForm->HTable()->rowCount() == 2; }));
    for (int r = 0; r < 2; ++r)
        if (HistoryForm->HTable()->item(r, 1)->text() == QStringLiteral("bob"))
            HistoryForm->Grid()->setCurrentIndex(HistoryForm->HTable()->index(r, 0));
    dialogs_.confirmAnswers = {true};
    HistoryForm->Delete();
    // The row goes at once, without waiting for the server.
    EXPECT_EQ(HistoryForm->HTable()->rowCount(), 1);
    hits = search(QStringLiteral("tea"));
    EXPECT_EQ(hits.find("green"), std::string::npos);
    EXPECT_NE(hits.find("tea for two"), std::string::npos);
    // bob asks the server for his own history with alice.
    bob.Send(cmd::GetHist{dm_->Own.OwnId, "alice"});
    const auto bobs = Gets<cmd::Hist>(bob);
    ASSERT_TRUE(bobs);
    EXPECT_NE(bobs->html.find("green <b>tea</b>"), std::string::npos);
}

}  // namespace
}  // namespace tarnix::test
