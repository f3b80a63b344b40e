// SPDX-License-Identifier: MIT
// Draws the logon window and the contact list in each of the five looks into PNG files, for
// the documentation: tarnix_look_screenshots OUTPUT_FOLDER (run it under xvfb-run).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>

#include "contacts/Add.h"
#include "contacts/ContactTreeModel.h"
#include "contacts/InfoTicker.h"
#include "contacts/Main.h"
#include "logon/First.h"
#include "logon/New.h"
#include "platform/GlobalHotkey.h"
#include "protocol/Envelope.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "session/Startup.h"
#include "support/CoreFixture.h"
#include "support/MemoryConnection.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedDialogs.h"
#include "theme/SkinLibrary.h"

using namespace tarnix;
using tarnix::test::SampleLogonReply;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// The window as the screen shows it: corners outside its outline are transparent.
QImage Shot(QWidget* w) {
    QApplication::processEvents();
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion mask = w->mask();
    if (!mask.isEmpty()) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!mask.contains(QPoint(x, y))) img.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    return img;
}

// A window with one of its menus dropped down, composed the way the screen shows them.
QImage ShotWithMenu(ThemedWindow* w, int menuIndex, int hotItem) {
    QMenuBar* bar = w->MenuBar();
    QAction* menuAction = bar->actions().value(menuIndex);
    QMenu* menu = menuAction ? menuAction->menu() : nullptr;
    QImage base = Shot(w);
    if (!menu) return base;
    bar->setActiveAction(menuAction);
    QApplication::processEvents();
    base = Shot(w);
    menu->ensurePolished();
    menu->adjustSize();
    const QList<QAction*> items = menu->actions();
    if (hotItem >= 0 && hotItem < items.size()) menu->setActiveAction(items[hotItem]);
    const QImage drop = menu->grab().toImage();
    const QRect itemRect = bar->actionGeometry(menuAction);
    const QPoint at = bar->mapTo(w, itemRect.bottomLeft()) + QPoint(0, 1);
    QImage out(std::max(base.width(), at.x() + drop.width() + 4),
               std::max(base.height(), at.y() + drop.height() + 4), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(0, 0, base);
    p.fillRect(QRect(at + QPoint(3, 3), drop.size()), QColor(0, 0, 0, 50));  // soft shadow
    p.drawImage(at, drop);
    p.end();
    menu->hide();
    bar->setActiveAction(nullptr);
    return out;
}

bool Save(const QImage& img, const QString& path) {
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    WriteFile(root + "Data/addr.dat", "localhost\r\n127.0.0.1\r\n6000\r\n6001\r\n");
    QFile lang(QStringLiteral(TARNIX_TEST_LANGUAGE_FILE));
    if (lang.open(QIODevice::ReadOnly)) WriteFile(root + "Data/Lang/english.txt", lang.readAll());
    // The generated look bitmaps and the country table of the build's program folder.
    QDir().mkpath(root + "Data/Looks");
    const QDir looksDir(QStringLiteral(TARNIX_TEST_LOOKS_DIR));
    for (const QFileInfo& fi : looksDir.entryInfoList({"*.png"}))
        QFile::copy(fi.filePath(), root + "Data/Looks/" + fi.fileName());
    QFile::copy(looksDir.filePath(QStringLiteral("../country.dat")), root + "Data/country.dat");

    MemoryConnection conn;
    ScriptedDialogs dialogs;
    RecordingSoundPlayer sound;
    TDMServices services;
    services.programDir = root;
    services.connection = &conn;
    services.dialogs = &dialogs;
    services.sound = &sound;
    ClientSession session(services, nullptr, /*trayIcon=*/false);
    TDM& dm = session.Dm();
    const auto say = [&conn](const std::string& text) {
        const std::string frame = WrapEnvelope(text);
        conn.Deliver(frame.substr(FrameHeaderSize));
    };

    bool ok = true;
    if (FirstForm) {
        FirstForm->show();
        QApplication::processEvents();
        ok &= Save(Shot(FirstForm), out + "/logon.png");
    }

    conn.FinishConnect();
    cmd::RLogin logon = SampleLogonReply("alice");
    logon.type = "3";
    logon.color = "0";
    say(cmd::Encode(logon));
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
    say(online("bob", "0", true) + online("carmen", "0", false) +
        online("dmitri", "8421376", true) + online("eve", "0", false) +
        online("frank_m", "32768", false) + online("gina", "0", true));
    say(BuildCommand("CLOffLine", {"hannah", "id-h"}) +
        BuildCommand("CLOffLine", {"ivan", "id-i"}) + BuildCommand("CLOffLine", {"julia", "id-j"}));
    say(BuildCommand("RGetBInfo", {"Welcome to TarnixChat! Rooms are open around the clock."}));
    if (!MainForm) {
        std::fprintf(stderr, "the contact list did not open\n");
        return 1;
    }
    MainForm->show();
    MainForm->setGeometry(40, 40, 230, 470);
    MainForm->Ticker()->Step();

    struct LookShot {
        int code;
        const char* file;
    };
    const LookShot looks[] = {
        {1, "winxp"}, {2, "macos"}, {3, "deepblue"}, {4, "blueglass"}, {5, "protein"}};
    const Theme original = dm.Settings.CurrentTheme;
    for (const LookShot& l : looks) {
        dm.Settings.CurrentTheme = original;
        ApplyMainStyle(dm.Settings.CurrentTheme, l.code);
        dm.ApplyThemeEverywhere();
        MainForm->Tree()->setCurrentIndex(dm.ContactTree().UserIndex("AIM", "dmitri"));
        for (int i = 0; i < 60; ++i) MainForm->Ticker()->Step();
        ok &= Save(Shot(MainForm), out + "/contacts-" + l.file + ".png");
        if (l.code == 1)
            ok &= Save(ShotWithMenu(MainForm, 0, 1), out + "/contacts-menu-" + l.file + ".png");
    }

    // The smaller windows in the default look.
    dm.Settings.CurrentTheme = original;
    dm.ApplyThemeEverywhere();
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
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("AboutForm") && w->isVisible())
            ok &= Save(Shot(w), out + "/about.png");
    }
    return ok ? 0 : 1;
}
