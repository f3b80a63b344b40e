// SPDX-License-Identifier: MIT
// Draws the "Admins Pack" window's three pages in two looks into PNG files, for the
// documentation: a user's record on "Users", bans on "Black List", info lines on
// "Information". tarnix_admin_screenshots OUTPUT_FOLDER (run it under xvfb-run or on the
// offscreen platform).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <cstdio>

#include "admin/Admin.h"
#include "admin/AdminWindows.h"
#include "client/Data.h"
#include "protocol/commands/Commands.h"
#include "support/CoreFixture.h"
#include "support/ScreenshotSession.h"

using namespace tarnix;
using tarnix::test::Save;
using tarnix::test::Shot;

// Feeds a fake server's replies into a client session so the admin window fills with a logged-on
// user, groups, rooms, one user's record, bans and information lines. It then saves each of the
// window's three pages under two looks as PNG files in the folder given on the command line.
// Replies go in through the session's Say, so the window handles them as it would live traffic.
// All data is loaded once, before any screenshot is taken. Exits 2 without a folder, and 1 if the
// window fails to open or any save fails.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::optional<QString> folder = test::StartScreenshots(argc, argv);
    // StartScreenshots yields no folder on bad arguments; exit code 2 keeps that apart from a
    // drawing failure, which returns 1.
    if (!folder) return 2;
    const QString out = *folder;
    test::ScreenshotSession client;
    TDM& dm = client.Dm();
    const auto say = [&client](const std::string& text) { client.Say(text); };
    // The connection is marked finished before the logon reply is fed, and that reply is the
    // sample for "root" with its type field replaced.
    client.conn.FinishConnect();
    cmd::RLogin logon = test::SampleLogonReply("root");
    logon.type = "3";
    say(cmd::Encode(logon));

    ShowAdmin(dm);
    // ShowAdmin makes the window reachable through the global AdminForm; null there means no
    // window was created.
    TAdminForm* form = AdminForm;
    if (!form) {
        std::fprintf(stderr, "the window did not open\n");
        return 1;
    }
    // A fixed position keeps every shot placed the same way.
    form->move(20, 20);
    std::string replies;
    cmd::Append(replies, cmd::RGetOnLineCount{"128"});
    for (const char* group : {"Talk", "Music", "Sports"})
        cmd::Append(replies, cmd::RGetGroups{group, "2"});
    // The online count and the three groups go in as one concatenated chunk, so the handler must
    // split several commands from a single read.
    say(replies);
    form->TeleGroupBox->setCurrentIndex(0);
    // setCurrentIndex alone does not raise activated, which Qt emits only for user choices;
    // emitting it by hand runs the window's group-chosen path before the room replies arrive.
    emit form->TeleGroupBox->activated(0);
    say(cmd::Encode(cmd::RGetRooms{"Lobby", "12", "0", "0"}) +
        cmd::Encode(cmd::RGetRooms{"Jazz corner", "4", "1", "0"}));
    form->TeleRoomBox->setCurrentIndex(0);
    form->UserNameEdit->setText(QStringLiteral("bob"));
    say(cmd::Encode(cmd::RGetAInfo{.nickname = "bob",
                                   .type = "1",
                                   .expiry = "15082030",
                                   .rights = "0010",
                                   .status = "OnLine",
                                   .ip = "192.0.2.17",
                                   .color = "32768",
                                   .room = "Lobby",
                                   .group = "Talk",
                                   .mac = "00-1A-2B-3C-4D-5E",
                                   .email = "bob@example.org",
                                   .painter = "1",
                                   .echo = "1"}));
    form->CodecList->setCurrentRow(19);
    form->CloseTextEdit->setText(QStringLiteral("Please come back later"));
    form->SysMsgEdit->setText(QStringLiteral("The server restarts at noon"));

    // Each page is made current before its replies are fed, so the rows land on the page that
    // shows them.
    form->Pages->setCurrentIndex(TAdminForm::BlackListPage);
    std::string bans;
    cmd::Append(bans, cmd::RGetBlack{"spammer42", "198.51.100.23", "01012030", ""});
    cmd::Append(bans, cmd::RGetBlack{"flooder", "", "", "00-AA-BB-CC-DD-EE"});
    cmd::Append(bans, cmd::RGetBlack{"a_rather_long_nickname_26c", "2001:db8::17", "31122028",
                                     "00-11-22-33-44-55"});
    say(bans);
    form->Pages->setCurrentIndex(TAdminForm::InformationPage);
    std::string lines;
    for (const char* line : {"Welcome to TarnixChat!", "Be kind to each other",
                             "Maintenance on Sunday, 02:00 to 03:00"})
        cmd::Append(lines, cmd::RGetInfoList{line});
    say(lines);

    bool ok = true;
    const Theme original = dm.Settings.CurrentTheme;
    const struct {
        int code;
        const char* look;
    } looks[] = {{1, "winxp"}, {2, "macos"}};
    // The names follow the page indexes set below, giving files such as admin-blacklist-macos.png.
    const char* pages[] = {"users", "blacklist", "information"};
    for (const auto& l : looks) {
        // Each look starts again from the theme saved before the loop, so the second look does not
        // build on the first.
        dm.Settings.CurrentTheme = original;
        ApplyMainStyle(dm.Settings.CurrentTheme, l.code);
        dm.ApplyThemeEverywhere();
        for (int page = 0; page < 3; ++page) {
            // Turning pages asks the server again; the rows stay from above, not refetched.
            form->Pages->blockSignals(true);
            form->Pages->setCurrentIndex(page);
            form->Pages->blockSignals(false);
            // The &= keeps going after a failed save, so all six files are attempted and any
            // failure still ends with exit code 1.
            ok &= Save(Shot(form, 300),
                       out + "/admin-" + pages[page] + "-" + QLatin1String(l.look) + ".png");
        }
    }
    return ok ? 0 : 1;
}
