// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "contacts/Main.h"
#include "history/Favorites.h"
#include "history/FavoritesFiles.h"
#include "session/Res.h"
#include "storage/TableFile.h"
#include "support/ClientFixture.h"

namespace tarnix::test {

// Stands in for the desktop's link handler.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // Collects every URL that QDesktopServices hands to this object, in order.
    QList<QUrl> opened;

public slots:
    // Must stay a slot named "Open", because setUrlHandler is given that method name as a string.
    void Open(const QUrl& url) { opened.append(url); }
};

namespace {

constexpr int kVkF12 = 0x7B;

class FavoritesTest : public ClientFixture {
protected:
    // The capture source returns the fixture's shot member. Because it captures this, a later
    // change such as clearing shot.title affects the next capture.
    void SetUp() override {
        ClientFixture::SetUp();
        PrepareFolder();
        TFavoritesForm::SetCaptureSource([this] { return shot; });
        // The capture is a 400x300 image in one colour, so its thumbnail size and pixel colour can
        // be checked exactly.
        shot.image = QImage(400, 300, QImage::Format_RGB32);
        shot.image.fill(QColor(200, 30, 30));
        shot.title = QStringLiteral("Example Page");
    }
    // URL handlers are unset here because one test registers a UrlRecorder that lives on its stack
    // and must not stay registered after that test.
    void TearDown() override {
        TFavoritesForm::SetCaptureSource(nullptr);
        for (const char* scheme : {"http", "https", "ftp", "mailto", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        ClientFixture::TearDown();
    }
    // The ASSERT inside this void helper only returns from the helper, so callers carry on even
    // when MainForm is null.
    void StartLoggedOn() {
        Start();
        LogOn("alice");
        ASSERT_NE(MainForm, nullptr);
    }
    // Opens the form through the session hook. It is checked with EXPECT, not ASSERT, so a null
    // form is returned to the caller.
    TFavoritesForm* Open() {
        session->Hooks().showFavorites();
        EXPECT_NE(FavoritesForm, nullptr);
        return FavoritesForm;
    }
    // Writes base.dat in the favorites column layout. The fifth value of each row is the folder
    // name, read back as "ID", and the fourth is the picture name, read back as "Img".
    void WriteBase(std::initializer_list<std::array<const char*, 5>> rows) {
        MemTable table(FavoritesFields());
        for (const auto& r : rows) table.AppendValues({r[0], r[1], r[2], r[3], r[4]});
        ASSERT_TRUE(SaveTableFile(table, Path(QStringLiteral("Favorites/base.dat")).toStdString()));
    }
    MemTable ReadBase() {
        MemTable table;
        LoadTableFile(table, Path(QStringLiteral("Favorites/base.dat")).toStdString());
        return table;
    }
    // Collects the first column of every grid row, top to bottom.
    static QStringList GridNames(TFavoritesForm* f) {
        QStringList names;
        for (int r = 0; r < f->Grid->model()->rowCount(); ++r)
            names << f->Grid->model()->index(r, 0).data().toString();
        return names;
    }
    // Searches the whole tree for an exact name. With duplicate names, such as two "News" folders,
    // the first match is returned.
    static QTreeWidgetItem* Folder(TFavoritesForm* f, const QString& name) {
        const auto found = f->FolderTree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Adds a folder below the selected one and names it, as the user does in the tree.
    static QTreeWidgetItem* NewFolder(TFavoritesForm* f, const QString& name) {
        // AddFolder selects the new item. Any persistent editor on it is closed before the name is
        // set directly, instead of typing it.
        f->AddFolder();
        QTreeWidgetItem* item = f->FolderTree->currentItem();
        f->FolderTree->closePersistentEditor(item);
        item->setText(0, name);
        return item;
    }
    // Posted deferred deletes are delivered so the form is really destroyed and FavoritesForm is
    // cleared. Checks on files written at close rely on this.
    void CloseAndFlush(TFavoritesForm* f) {
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FavoritesForm, nullptr);
    }

    WindowShot shot;
};

// Control with kVkF12 opens the form in add mode. The thumbnail is a quarter of the 400x300
// capture, 100x75, and its centre pixel must keep the red of about 200, within a tolerance of 8.
TEST_F(FavoritesTest, CtrlF12CapturesIntoAddModeAndAddKeepsTheThumbnail) {
    StartLoggedOn();
    QGuiApplication::clipboard()->setText(QStringLiteral("https://example.com/page?a=1"));
    auto& keys = static_cast<RecordingHotkey&>(ResForm->Hotkeys());
    ASSERT_TRUE(keys.Press(kVkF12, GlobalHotkey::Control));

    TFavoritesForm* fav = FavoritesForm;
    ASSERT_NE(fav, nullptr);
    EXPECT_TRUE(fav->isVisible());
    EXPECT_TRUE(fav->InAddMode());
    EXPECT_EQ(fav->GoBut->text(), QStringLiteral("ADD"));
    EXPECT_EQ(fav->Thumbnail().size(), QSize(100, 75));  // a quarter of the capture
    EXPECT_NEAR(fav->Thumbnail().pixelColor(50, 37).red(), 200, 8);
    EXPECT_FALSE(fav->ThumbImage->pixmap().isNull());
    EXPECT_EQ(fav->NameEdit->text(), QStringLiteral("Example Page"));
    EXPECT_EQ(fav->UrlEdit->text(), QStringLiteral("https://example.com/page?a=1"));
    EXPECT_TRUE(fav->DescrEdit->toPlainText().startsWith(QStringLiteral("Added: ")));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("f.jpg"))));

    // Pressing "ADD" saves the bookmark to the top folder "Favorites" with picture "1.jpg" and
    // switches the button back to "GO".
    QTest::mouseClick(fav->GoBut, Qt::LeftButton);  // "ADD"
    EXPECT_FALSE(fav->InAddMode());
    EXPECT_EQ(fav->GoBut->text(), QStringLiteral("GO"));
    EXPECT_EQ(GridNames(fav), QStringList{QStringLiteral("Example Page")});
    const MemTable saved = ReadBase();
    ASSERT_EQ(saved.RecordCount(), 1u);
    EXPECT_EQ(saved.GetAt(0, "Img"), "1.jpg");
    EXPECT_EQ(saved.GetAt(0, "ID"), "Favorites");
    EXPECT_EQ(saved.GetAt(0, "URL"), "https://example.com/page?a=1");
    EXPECT_EQ(QImage(Path(QStringLiteral("Favorites/Images/1.jpg"))).size(), QSize(100, 75));

    // A clipboard without a web address leaves the URL field alone; a capture without a title
    // leaves the name.
    QGuiApplication::clipboard()->setText(QStringLiteral("file:///etc/passwd"));
    fav->UrlEdit->setText(QStringLiteral("kept"));
    shot.title.clear();
    fav->NameEdit->setText(QStringLiteral("name"));
    ASSERT_TRUE(keys.Press(kVkF12, GlobalHotkey::Control));
    EXPECT_EQ(fav->UrlEdit->text(), QStringLiteral("kept"));
    EXPECT_EQ(fav->NameEdit->text(), QStringLiteral("name"));
}

TEST_F(FavoritesTest, CaptureButtonGrabsAfterThreeSeconds) {
    StartLoggedOn();
    TFavoritesForm* fav = Open();
    EXPECT_FALSE(fav->CaptureBut->isVisible());  // Ctrl+F12 is registered here
    QTest::mouseClick(fav->CaptureBut, Qt::LeftButton);
    EXPECT_FALSE(fav->InAddMode());
    // 500 ms before CaptureDelayMs the form must still not be in add mode. It then has up to 2000
    // ms to get there.
    QTest::qWait(TFavoritesForm::CaptureDelayMs - 500);
    EXPECT_FALSE(fav->InAddMode());
    EXPECT_TRUE(QTest::qWaitFor([fav] { return fav->InAddMode(); }, 2000));
    EXPECT_EQ(fav->Thumbnail().size(), QSize(100, 75));
}

// A recording handler is registered for all six schemes. Only http, https, ftp and mailto may
// reach it; file, javascript and an empty address must not.
TEST_F(FavoritesTest, GoOpensOnlyWebAndMailLinks) {
    StartLoggedOn();
    UrlRecorder handler;
    for (const char* scheme : {"http", "https", "ftp", "mailto", "file", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &handler, "Open");
    TFavoritesForm* fav = Open();
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.com/x", true},
        {"http://a.example/", true},
        {"ftp://files.example/f", true},
        {"mailto:bob@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        handler.opened.clear();
        // Dialogs are cleared for each case so that a box left by an earlier address does not
        // carry over.
        dialogs.Clear();
        fav->UrlEdit->setText(QString::fromLatin1(c.url));
        QTest::mouseClick(fav->GoBut, Qt::LeftButton);
        if (c.opens) {
            ASSERT_EQ(handler.opened.size(), 1);
            EXPECT_EQ(handler.opened[0], QUrl(QString::fromLatin1(c.url)));
        } else {
            EXPECT_TRUE(handler.opened.isEmpty());
        }
    }
}

TEST_F(FavoritesTest, FoldersAreSortedRenameCarriesBookmarksDeleteKeepsThem) {
    // tree.dat holds one folder per line with CRLF endings, nested by leading tabs. "Work" comes
    // before "News" in the file but is shown after it.
    WriteFile(QStringLiteral("Favorites/tree.dat"), "Favorites\r\n\tWork\r\n\tNews\r\n");
    WriteBase({{"Paper", "http://p/", "", "", "News"},
               {"Wiki", "http://w/", "", "", "Work"},
               {"Home", "http://h/", "", "", "Favorites"}});
    StartLoggedOn();
    TFavoritesForm* fav = Open();
    QTreeWidgetItem* top = fav->TopFolder();
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("News"));  // sorted
    EXPECT_EQ(fav->FolderTree->currentItem(), top);
    EXPECT_EQ(fav->FolderLabel->text(), QStringLiteral("Favorites"));
    // At open the top folder is selected, so only the bookmark filed under "Favorites" is listed
    // and the first one fills the fields.
    EXPECT_EQ(GridNames(fav), QStringList{QStringLiteral("Home")});
    EXPECT_EQ(fav->NameEdit->text(), QStringLiteral("Home"));

    // Selected by a mouse release.
    const QRect r = fav->FolderTree->visualItemRect(Folder(fav, QStringLiteral("Work")));
    // The click is placed at the centre of the "Work" row, since the tree picks a folder on mouse
    // release.
    QTest::mouseClick(fav->FolderTree->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(GridNames(fav), QStringList{QStringLiteral("Wiki")});
    EXPECT_EQ(fav->UrlEdit->text(), QStringLiteral("http://w/"));

    // Renaming the folder also rewrites the folder field of its bookmark. Row 1, "Wiki", now has
    // ID "Alpha", and the folder moves to the top by sorting.
    fav->RenameFolder();
    fav->FolderTree->currentItem()->setText(0, QStringLiteral("Alpha"));
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("Alpha"));
    EXPECT_EQ(GridNames(fav), QStringList{QStringLiteral("Wiki")});
    EXPECT_EQ(ReadBase().GetAt(1, "ID"), "Alpha");

    // A new folder named like another shows its bookmarks too.
    fav->SelectFolder(top);
    NewFolder(fav, QStringLiteral("News"));
    EXPECT_EQ(GridNames(fav), QStringList{QStringLiteral("Paper")});

    // Deleting keeps the bookmarks: a folder of the same name brings them back.
    fav->SelectFolder(Folder(fav, QStringLiteral("Alpha")));
    dialogs.confirmAnswers = {true};
    // The confirmation text names the folder. After the delete, tree.dat is written at once with
    // the two "News" folders left.
    QTest::mouseClick(fav->FolderDeleteBut, Qt::LeftButton);
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Delete: Alpha?"));
    EXPECT_EQ(Folder(fav, QStringLiteral("Alpha")), nullptr);
    EXPECT_EQ(ReadFile(QStringLiteral("Favorites/tree.dat")), "Favorites\r\n\tNews\r\n\tNews\r\n");
    fav->SelectFolder(top);
    NewFolder(fav, QStringLiteral("Alpha"));
    EXPECT_EQ(GridNames(fav), QStringList{QStringLiteral("Wiki")});

    // The top folder stays.
    fav->SelectFolder(top);
    dialogs.Clear();
    // Deleting the top folder shows no confirmation and leaves the same item at the top.
    fav->DeleteFolder();
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_EQ(fav->TopFolder(), top);

    CloseAndFlush(fav);
    // At close the tree is saved sorted with both "News" folders. All 3 bookmarks survive the
    // folder deletion.
    EXPECT_EQ(ReadFile(QStringLiteral("Favorites/tree.dat")),
              "Favorites\r\n\tAlpha\r\n\tNews\r\n\tNews\r\n");
    EXPECT_EQ(ReadBase().RecordCount(), 3u);
}

TEST_F(FavoritesTest, AddEditDeleteAndThumbnailNames) {
    // Img from the file names a path outside Favorites/Images: only its base name counts.
    WriteFile(QStringLiteral("victim.txt"), "keep me");
    WriteFile(QStringLiteral("Favorites/Images/2.jpg"), "x");
    // The "Evil" row names a file outside the images folder, and "Two" uses an existing 2.jpg.
    // Deleting "Evil", the current row, must leave victim.txt as it is.
    WriteBase({{"Evil", "http://e/", "", "../../victim.txt", "Favorites"},
               {"Two", "http://t/", "", "2.jpg", "Favorites"}});
    StartLoggedOn();
    TFavoritesForm* fav = Open();
    ASSERT_EQ(GridNames(fav), QStringList({"Evil", "Two"}));
    dialogs.confirmAnswers = {true};
    fav->DeleteBookmark();
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Delete: Evil?"));
    EXPECT_EQ(ReadFile(QStringLiteral("victim.txt")), "keep me");
    EXPECT_EQ(GridNames(fav), QStringList{QStringLiteral("Two")});

    // "Add" with the current row's name does nothing; without a picture Img stays empty.
    fav->UrlEdit->setText(QStringLiteral("http://n/"));
    // The name field still holds the current row's name, "Two", so this Add changes nothing.
    QTest::mouseClick(fav->AddBut, Qt::LeftButton);
    EXPECT_EQ(GridNames(fav), QStringList{QStringLiteral("Two")});
    fav->NameEdit->setText(QStringLiteral("No picture"));
    QTest::mouseClick(fav->AddBut, Qt::LeftButton);
    EXPECT_EQ(GridNames(fav), QStringList({"Two", "No picture"}));
    EXPECT_EQ(ReadBase().GetAt(1, "Img"), "");

    // A capture after the deletion: 2 bookmarks + 1 = 3 is free; 2.jpg is not overwritten.
    fav->Capture();
    fav->NameEdit->setText(QStringLiteral("Shot"));
    fav->UrlEdit->setText(QStringLiteral("http://s/"));
    fav->Go();
    EXPECT_EQ(ReadBase().GetAt(2, "Img"), "3.jpg");
    EXPECT_EQ(ReadFile(QStringLiteral("Favorites/Images/2.jpg")), "x");
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("Favorites/Images/3.jpg"))));

    // "Edit" rewrites the current row.
    fav->Grid->setCurrentIndex(fav->Grid->model()->index(0, 0));
    fav->ShowCurrentBookmark();
    fav->DescrEdit->setPlainText(QStringLiteral("edited"));
    QTest::mouseClick(fav->EditBut, Qt::LeftButton);
    EXPECT_EQ(ReadBase().GetAt(0, "Descr"), "edited");

    // Deleting every bookmark: closing deletes base.dat.
    for (int i = 0; i < 3; ++i) {
        dialogs.confirmAnswers = {true};
        fav->DeleteBookmark();
    }
    EXPECT_TRUE(GridNames(fav).isEmpty());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Favorites/Images/3.jpg"))));
    // With no bookmarks left, closing the form removes base.dat instead of writing an empty one.
    CloseAndFlush(fav);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Favorites/base.dat"))));
}

}  // namespace
}  // namespace tarnix::test

#include "FavoritesTest.moc"
