// SPDX-License-Identifier: MIT
// The administration window as the demo administrator against tarnixd: what its buttons do
// is seen by bots, and the records it shows come from the server.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <memory>

#include "admin/Admin.h"
#include "admin/AdminWindows.h"
#include "bot/Bot.h"
#include "protocol/commands/Commands.h"
#include "support/LiveClientTest.h"
#include "support/WaitUntil.h"

namespace tarnix::test {
namespace {

using testbot::Bot;

class AdminWindowE2ETest : public LiveClientTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        ASSERT_NO_FATAL_FAILURE(
            StartClientAs(0, QStringLiteral("admin"), QStringLiteral("admin123")));
        bob_ = std::make_unique<Bot>();
        ASSERT_TRUE(bob_->Connect(server_->ChatPort()));
        ASSERT_TRUE(bob_->LoginOk("bob", "bob123"));
        ShowAdmin(*dm_);
        ASSERT_NE(AdminForm, nullptr);
        // The window asks for the groups when shown: the lists fill from the server.
        ASSERT_TRUE(WaitUntil([] { return AdminForm->TeleGroupBox->count() > 0; }));
    }

    void TearDown() override {
        session_.reset();
        bob_.reset();
        LiveClientTest::TearDown();
    }

    // A fresh bot session of bob: true when the server lets him log on.
    bool BobLogsOn() {
        Bot again;
        return again.Connect(server_->ChatPort()) && again.LoginOk("bob", "bob123");
    }

    std::unique_ptr<Bot> bob_;
};

TEST_F(AdminWindowE2ETest, GetInfoShowsTheServersRecordWithoutAnySecret) {
    AdminForm->UserNameEdit->setText(QStringLiteral("bob"));
    AdminForm->GetInfoClick();
    ASSERT_TRUE(WaitUntil([] { return AdminForm->StatusValue->text() == "OnLine"; }));
    EXPECT_EQ(AdminForm->IpValue->text(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(AdminForm->NewPassEdit->text().isEmpty());

    AdminForm->UserNameEdit->setText(QStringLiteral("nobody_here"));
    AdminForm->GetInfoClick();
    ASSERT_TRUE(WaitUntil([] { return AdminForm->StatusValue->text() == "No such nickname"; }));
}

TEST_F(AdminWindowE2ETest, ABanEndsTheSessionAndRemovingItLetsTheUserBackIn) {
    AdminForm->Pages->setCurrentIndex(1);
    AdminForm->BNameEdit->setText(QStringLiteral("bob"));
    // Until the end of the last year the lists offer: the ban holds today.
    for (QComboBox* list : {AdminForm->BYearBox, AdminForm->BMonthBox, AdminForm->BDayBox})
        list->setCurrentIndex(list->count() - 1);
    AdminForm->BlackAddClick();
    ASSERT_TRUE(Gets<cmd::CloseUserToClient>(*bob_));
    ASSERT_TRUE(WaitUntil([] { return AdminForm->BTable.RecordCount() == 1; }));
    EXPECT_FALSE(BobLogsOn());

    // "Remove" needs the row taken up by "Edit User" first, then an OK.
    AdminForm->BlackGrid->selectRow(0);
    AdminForm->BlackEditClick();
    EXPECT_EQ(AdminForm->BNameEdit->text(), QStringLiteral("bob"));
    dialogs_.confirmAnswers = {true};
    AdminForm->BlackRemoveClick();
    ASSERT_TRUE(WaitUntil([] { return AdminForm->BTable.RecordCount() == 0; }));
    EXPECT_TRUE(BobLogsOn());
}

TEST_F(AdminWindowE2ETest, TeleportTakesAUserIntoALockedRoomOnce) {
    // carol makes a locked room in the first group.
    Bot carol;
    ASSERT_TRUE(carol.Connect(server_->ChatPort()));
    ASSERT_TRUE(carol.LoginOk("carol", "carol123"));
    const std::string group = AdminForm->TeleGroupBox->itemText(0).toStdString();
    ASSERT_TRUE(carol.Send(cmd::NewRoom{.group = group,
                                        .room = "Vault",
                                        .password = "secret",
                                        .nickname = "carol",
                                        .permanent = "0"}));
    ASSERT_TRUE(carol.WaitFor<cmd::RNewRoom>());
    ASSERT_TRUE(carol.Send(cmd::JoinRoom{.nickname = "carol",
                                         .group = group,
                                         .room = "Vault",
                                         .password = "secret",
                                         .fieldCount = 4}));
    ASSERT_TRUE(carol.WaitFor<cmd::RJoinRoom>());

    // Choosing the group (as a click does) asks for its rooms.
    AdminForm->TeleGroupBox->setCurrentIndex(0);
    emit AdminForm->TeleGroupBox->activated(0);
    ASSERT_TRUE(
        WaitUntil([] { return AdminForm->TeleRoomBox->findText(QStringLiteral("Vault")) >= 0; }));
    AdminForm->TeleRoomBox->setCurrentIndex(AdminForm->TeleRoomBox->findText("Vault"));
    AdminForm->UserNameEdit->setText(QStringLiteral("bob"));
    AdminForm->MoveClick();
    const auto moved = Gets<cmd::MoveRoom>(*bob_);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->room, "Vault");

    // Moved there, bob gets in without the password, once.
    ASSERT_TRUE(bob_->Send(cmd::JoinRoom{.nickname = "bob", .group = group, .room = "Vault"}));
    ASSERT_TRUE(bob_->WaitFor<cmd::RJoinRoom>());
    ASSERT_TRUE(bob_->Send(cmd::ExitRoom{.nickname = "bob", .group = group, .room = "Vault"}));
    ASSERT_TRUE(bob_->Send(cmd::JoinRoom{.nickname = "bob", .group = group, .room = "Vault"}));
    EXPECT_TRUE(bob_->WaitFor<cmd::RJoinRNO>());
}

}  // namespace
}  // namespace tarnix::test
