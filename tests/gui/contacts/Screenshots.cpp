// SPDX-License-Identifier: MIT
// Draws the logon window and the contact list in each of the five looks into PNG files, for
// the documentation: tarnix_look_screenshots OUTPUT_FOLDER (run it under xvfb-run).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTreeView>
#include <cstdio>

#include "contacts/Add.h"
#include "contacts/ContactTreeModel.h"
#include "contacts/InfoTicker.h"
#include "contacts/Main.h"
#include "logon/First.h"
#include "logon/New.h"
#include "messages/Msg.h"
#include "platform/GlobalHotkey.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "support/CoreFixture.h"
#include "support/ScreenshotSession.h"
#include "theme/SkinLibrary.h"

using namespace tarnix;
using tarnix::test::SampleLogonReply;
using tarnix::test::Save;
using tarnix::test::Shot;

namespace tarnix {
// DetailsScreenshots.cpp
bool DetailsAndHistoryShots(TDM& dm, const QString& out);
}  // namespace tarnix

namespace {

// A window with one of its menus dropped down, composed the way the screen shows them.
QImage ShotWithMenu(ThemedWindow* w, int menuIndex, int hotItem) {
    // The menu is looked up by position with QList::value, so an index past the end gives a null
    // action, and the plain window shot is returned with no menu drawn.
    QMenuBar* bar = w->MenuBar();
    QAction* menuAction = bar->actions().value(menuIndex);
    QMenu* menu = menuAction ? menuAction->menu() : nullptr;
    // This first shot is the fallback result when there is no menu. It is taken again below once
    // the bar item is highlighted.
    QImage base = Shot(w);
    if (!menu) return base;
    // Marking the bar item active and letting events run before the second shot makes the bar show
    // its opened title in the image.
    bar->setActiveAction(menuAction);
    QApplication::processEvents();
    base = Shot(w);
    // The menu is never popped up, so it is polished and sized here. That way grab() draws it with
    // its style and its full height.
    menu->ensurePolished();
    menu->adjustSize();
    const QList<QAction*> items = menu->actions();
    // A negative or out-of-range hotItem leaves every entry plain. main passes 1, which lights the
    // second entry.
    if (hotItem >= 0 && hotItem < items.size()) menu->setActiveAction(items[hotItem]);
    const QImage drop = menu->grab().toImage();
    const QRect itemRect = bar->actionGeometry(menuAction);
    // The drop starts one pixel below the bar item's bottom-left corner, mapped into the window's
    // coordinates, so it sits where the open menu would sit on screen.
    const QPoint at = bar->mapTo(w, itemRect.bottomLeft()) + QPoint(0, 1);
    // The canvas grows only when the menu overhangs the window. The 4-pixel margin covers the
    // 3-pixel shadow offset. For example, a 230-wide window with a 180-wide drop at x=0 stays 230
    // wide.
    QImage out(std::max(base.width(), at.x() + drop.width() + 4),
               std::max(base.height(), at.y() + drop.height() + 4), QImage::Format_ARGB32);
    // The fill keeps the overhanging part outside the window transparent instead of showing
    // uninitialised pixels.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(0, 0, base);
    // The shadow is painted before the menu. The menu then covers all of it except a 3-pixel strip
    // on the right and bottom edges.
    p.fillRect(QRect(at + QPoint(3, 3), drop.size()), QColor(0, 0, 0, 50));  // soft shadow
    p.drawImage(at, drop);
    p.end();
    // The menu is hidden and the bar item cleared so that later shots of the same window do not
    // show them.
    menu->hide();
    bar->setActiveAction(nullptr);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A missing output folder exits with 2. That keeps a usage failure apart from failed shots,
    // which exit with 1.
    const std::optional<QString> folder = test::StartScreenshots(argc, argv);
    if (!folder) return 2;
    const QString out = *folder;

    test::ScreenshotSession client;
    TDM& dm = client.Dm();
    // Each say() feeds text to the client as if it came from the server.
    const auto say = [&client](const std::string& text) { client.Say(text); };

    bool ok = true;
    // Without a logon window the logon shot is skipped, and the run does not count it as a
    // failure.
    if (FirstForm) {
        FirstForm->show();
        QApplication::processEvents();
        // Results are combined with &=, so every shot is still attempted and any single failure
        // makes the exit code 1.
        ok &= Save(Shot(FirstForm), out + "/logon.png");
    }

    // The order is: finish the connection, send the logon reply, then send presence. The contact
    // list is checked only after all of these.
    client.conn.FinishConnect();
    cmd::RLogin logon = SampleLogonReply("alice");
    logon.type = "3";
    logon.color = "0";
    say(cmd::Encode(logon));
    // When contact is true, the same fields are copied into a CLOnLine through its OnLine base.
    // Both forms then carry identical values, and userId is "id-" + nick, for example "id-bob".
    const auto online = [](const std::string& nick, const std::string& color, bool contact) {
        const cmd::OnLine user{.nickname = nick,
                               .country = "840",
                               .sex = "M",
                               .age = "30",
                               .color = color,
                               .userId = "id-" + nick};
        if (!contact) return cmd::Encode(user);
        cmd::CLOnLine contactUser;
        static_cast<cmd::OnLine&>(contactUser) = user;
        return cmd::Encode(contactUser);
    };
    // All six users arrive in one body. bob, dmitri and gina come as contacts; carmen, eve and
    // frank_m come as plain online users.
    say(online("bob", "0", true) + online("carmen", "0", false) +
        online("dmitri", "8421376", true) + online("eve", "0", false) +
        online("frank_m", "32768", false) + online("gina", "0", true));
    say(cmd::Encode(cmd::CLOffLine{"hannah", "id-h"}) +
        cmd::Encode(cmd::CLOffLine{"ivan", "id-i"}) + cmd::Encode(cmd::CLOffLine{"julia", "id-j"}));
    say(cmd::Encode(cmd::RGetBInfo{"Welcome to TarnixChat! Rooms are open around the clock."}));
    if (!MainForm) {
        std::fprintf(stderr, "the contact list did not open\n");
        return 1;
    }
    MainForm->show();
    // The geometry is fixed after show() so that every look is drawn at the same 230x470 size.
    MainForm->setGeometry(40, 40, 230, 470);
    MainForm->Ticker()->Step();

    struct LookShot {
        int code;
        const char* file;
    };
    const LookShot looks[] = {
        {1, "winxp"}, {2, "macos"}, {3, "deepblue"}, {4, "blueglass"}, {5, "protein"}};
    // The theme is restored before each look so that each look is applied to the same starting
    // theme rather than on top of the previous one.
    const Theme original = dm.Settings.CurrentTheme;
    for (const LookShot& l : looks) {
        dm.Settings.CurrentTheme = original;
        ApplyMainStyle(dm.Settings.CurrentTheme, l.code);
        dm.ApplyThemeEverywhere();
        // dmitri is selected in the "AIM" group so each shot shows a highlighted row.
        MainForm->Tree()->setCurrentIndex(dm.ContactTree().UserIndex("AIM", "dmitri"));
        for (int i = 0; i < 60; ++i) MainForm->Ticker()->Step();
        ok &= Save(Shot(MainForm), out + "/contacts-" + l.file + ".png");
        // Only the first look (code 1, "winxp") also gets a shot with menu 0 open and its second
        // entry lit.
        if (l.code == 1)
            ok &= Save(ShotWithMenu(MainForm, 0, 1), out + "/contacts-menu-" + l.file + ".png");
    }

    // The smaller windows in the default look.
    dm.Settings.CurrentTheme = original;
    // Re-applying the restored theme puts the following windows back in the default look.
    dm.ApplyThemeEverywhere();
    // The find form is filled with search fields and three result rows, then captured and closed.
    TAddForm* add = ShowAddForm(dm);
    add->NameEdit()->setText("");
    add->SexBox()->setCurrentText("Female");
    add->MinAgeEdit()->setText("20");
    add->MaxAgeEdit()->setText("35");
    add->FindResult("carmen", "840", "F", "27", "1", "");
    add->FindResult("lena_k", "276", "F", "31", "1", "");
    add->FindResult("mia", "250", "F", "24", "1", "");
    ok &= Save(Shot(add), out + "/find-add.png");
    add->close();

    // The registration form is filled in field by field, captured and closed.
    TNewForm* reg = ShowNewForm(dm, nullptr);
    reg->NameEdit()->setText("newcomer");
    reg->PassEdit()->setText("secret");
    reg->Pass2Edit()->setText("secret");
    reg->MailEdit()->setText("newcomer@example.org");
    reg->SexBox()->setCurrentText("Female");
    reg->AgeEdit()->setText("28");
    ok &= Save(Shot(reg), out + "/register.png");
    reg->close();

    MainForm->ShowAbout();
    QApplication::processEvents();
    // ShowAbout returns no window, so the About form is looked up by object name among the
    // top-level windows. If none is visible, no about.png is written and ok is unchanged.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("AboutForm") && w->isVisible())
            ok &= Save(Shot(w), out + "/about.png");
    }
    // A conversation with formatted lines, smileys and a link.
    say(cmd::Encode(cmd::PrivMsgToClient{
        "bob", "<b><font size=\"3\" color=\"#FF0000\">Hi Alice!</font></b> :) ;)", "msg1",
        "id-bob"}));
    // The private message is expected to open a window for "bob". If none is found, the run counts
    // as failed.
    if (TMsgForm* msg = FindMsgFormByPeer(dm, "bob")) {
        msg->AddLine("alice", "<i><font size=\"2\" color=\"#0000FF\">Hello Bob</font></i> :D");
        msg->AddLine("bob",
                     "<font size=\"4\" color=\"#008000\">The photos are at</font> "
                     "<a href=\"http://example.org/photos\">http://example.org/photos</a> 8)");
        msg->AddLine("alice", "<u>Thanks</u>, <b>see you</b> at <font size=\"5\">ten</font> :(");
        msg->resize(460, 380);
        msg->show();
        ok &= Save(Shot(msg, 800), out + "/message.png");
        msg->close();
    } else {
        std::fprintf(stderr, "the message window did not open\n");
        ok = false;
    }
    // The detail and history windows are captured in DetailsScreenshots.cpp, and its result joins
    // the exit code.
    ok &= DetailsAndHistoryShots(dm, out);
    return ok ? 0 : 1;
}
