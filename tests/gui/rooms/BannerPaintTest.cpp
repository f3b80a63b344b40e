// SPDX-License-Identifier: MIT
// The room window's banners (fetched from a loopback web host in the test, the rotation
// timer driven by the test) and its drawing pad, against the in-memory server.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <map>

#include "messages/ConversationView.h"
#include "messages/MessageComposer.h"
#include "protocol/commands/Commands.h"
#include "rooms/Banner.h"
#include "rooms/Chat.h"
#include "rooms/PaintPad.h"
#include "rooms/RoomText.h"
#include "rooms/RoomWindows.h"
#include "storage/GifEncoder.h"
#include "support/ClientFixture.h"
#include "support/WaitUntil.h"

namespace tarnix::test {
namespace {

// The rotation timer as the test sees it: started, stopped and fired by hand.
class ManualTimer final : public OneShotTimer {
public:
    // Only records the interval and marks the timer active; nothing runs until the test calls
    // Fire.
    void Start(std::chrono::milliseconds interval) override {
        interval_ = interval;
        active_ = true;
    }
    void Stop() override { active_ = false; }
    bool Active() const override { return active_; }
    std::chrono::milliseconds Interval() const override { return interval_; }
    // Clears the active flag before calling the Fired callback, as a one-shot timer would, so a
    // handler that starts the timer again leaves it active.
    void Fire() {
        active_ = false;
        if (Fired) Fired();
    }

private:
    std::chrono::milliseconds interval_{0};
    bool active_ = false;
};

// A web host on loopback answering each path with a fixed reply.
class LoopbackWeb : public QObject {
public:
    // status defaults to 200; type is sent as the Content-Type header.
    struct Reply {
        int status = 200;
        std::string type;
        QByteArray body;
    };
    // Listens on loopback on a port the system picks; Url reads that port back with serverPort.
    LoopbackWeb() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            // A request may arrive over several reads, so each connection keeps its own buffer,
            // shared with its read handler.
            auto request = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                request->append(socket->readAll());
                // Waits for the blank line that ends the headers; any request body is ignored.
                if (!request->contains("\r\n\r\n")) return;
                // The path is the second space-separated word of the request line, e.g. "GET
                // /b1.gif HTTP/1.1" gives "/b1.gif"; value(1) gives an empty path if there is no
                // second word.
                const QByteArray path = request->split(' ').value(1);
                // Every request is counted, known path or not, so tests can wait for downloads
                // that fail.
                ++hits[path.toStdString()];
                const auto it = replies.find(path.toStdString());
                const Reply reply =
                    it != replies.end() ? it->second : Reply{404, "text/plain", "no"};
                // Content-Length is the body's exact size and the connection is closed after one
                // reply, so each connection carries exactly one response.
                QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) +
                                 " X\r\nContent-Type: " + QByteArray::fromStdString(reply.type) +
                                 "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + reply.body;
                socket->write(out);
                socket->disconnectFromHost();
            });
            // The socket is freed once the connection has closed.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }
    // Tests fill replies by path before a download and read hits afterwards; hits[path] on an
    // unseen path reads 0.
    std::map<std::string, Reply> replies;
    std::map<std::string, int> hits;

private:
    QTcpServer server_;
};

// A banner-sized picture of one colour. Qt writes no GIF, so GIFs come from our encoder.
QByteArray Picture(const char* format, QColor color) {
    // GIF goes through EncodeGif with one ARGB value per pixel, 468 × 60 = 28080 values.
    if (std::string_view(format) == "GIF") {
        const std::vector<std::uint32_t> argb(468 * 60, color.rgb());
        return QByteArray::fromStdString(EncodeGif(468, 60, argb));
    }
    QImage image(468, 60, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt writes JPEG and PNG itself; the bytes land in the QByteArray through the buffer.
    image.save(&buffer, format);
    return bytes;
}

class BannerPaintTest : public LoggedOnFixture {
protected:
    void SetUp() override {
        LoggedOnFixture::SetUp();
        dialogs.Clear();
        web.replies["/b1.gif"] = {200, "image/gif", Picture("GIF", Qt::red)};
        web.replies["/b2.jpg"] = {200, "image/jpeg", Picture("JPEG", Qt::blue)};
        web.replies["/b3.png"] = {200, "image/png", Picture("PNG", Qt::green)};
        // A .gif path that answers with an HTML page, so content that is not a picture can be
        // checked.
        web.replies["/page.gif"] = {200, "text/html; charset=utf-8", "<html>moved</html>"};
        // A valid GIF, but more than a banner may be: the download stops.
        QByteArray big = Picture("GIF", Qt::yellow);
        // Adds MaxPictureBytes zero bytes after the GIF, so the total is over the limit by the
        // GIF's own size.
        big.append(QByteArray(TBanner::MaxPictureBytes, '\0'));
        web.replies["/big.gif"] = {200, "image/gif", big};
    }

    // Returns nullptr when the server does not let the user in, and then nothing is set up.
    TChatForm* Enter(const std::string& room = "Lobby") {
        TChatForm* form = ServerLetsIn(room);
        if (form) {
            // The form takes ownership of the timer; the raw pointer stays valid only while the
            // form lives.
            auto owned = std::make_unique<ManualTimer>();
            timer = owned.get();
            form->SetBannerTimer(std::move(owned));
            // Click addresses are recorded instead of opened, so tests see which ones would open.
            form->Banner1->SetUrlOpener([this](const std::string& a) { opened.push_back(a); });
        }
        return form;
    }

    // TakeSent drains every sent command, so commands of other names are dropped too and each call
    // sees only what was sent since the last one.
    std::vector<Command> Named(const std::string& name) {
        std::vector<Command> out;
        for (Command& c : TakeSent())
            if (c.name == name) out.push_back(c);
        return out;
    }

    void SayBanner(TChatForm* form, const std::string& key, const std::string& path,
                   const std::string& seconds, const std::string& id,
                   const std::string& click = "http://ads.example/") {
        // The banner is addressed to this form's component name, so this form takes it as its own.
        ServerSays(cmd::Encode(cmd::Banner{.key = key,
                                           .pictureUrl = web.Url(path),
                                           .clickUrl = click,
                                           .seconds = seconds,
                                           .window = form->ComponentName().toStdString(),
                                           .bannerId = id}));
    }

    // Waits for the download of path, and a little beyond for what follows it.
    void Fetched(const std::string& path, int times = 1) {
        ASSERT_TRUE(WaitUntil([&] { return web.hits[path] >= times; }));
        QTest::qWait(100);
    }

    void Click(TChatForm* form) {
        // Clicks at (10, 10), inside the 468 × 60 picture.
        QTest::mouseClick(form->Banner1, Qt::LeftButton, {}, QPoint(10, 10));
    }

    LoopbackWeb web;
    ManualTimer* timer = nullptr;
    // Addresses handed to the form's URL opener, in order.
    std::vector<std::string> opened;
};

TEST_F(BannerPaintTest, FirstShowAsksAndTheIntervalAsksAgainWithTheKey) {
    TChatForm* form = Enter();
    ASSERT_NE(form, nullptr);
    // The window asked as it first showed.
    std::vector<Command> asked = Named("GetBanner");
    ASSERT_EQ(asked.size(), 1u);
    const auto first = As<cmd::GetBanner>(asked[0]);
    EXPECT_EQ(first.key, "0");
    EXPECT_EQ(first.window, form->ComponentName().toStdString());
    EXPECT_EQ(first.room, "Lobby");
    // The banner strip stays hidden until a picture has been downloaded.
    EXPECT_FALSE(form->BannerPanel->isVisibleTo(form));

    SayBanner(form, "5", "/b1.gif", "30", "11");
    // The timer starts from the banner message itself, before the picture arrives; 30 seconds
    // become 30000 ms.
    EXPECT_TRUE(timer->Active());
    EXPECT_EQ(timer->Interval(), std::chrono::milliseconds(30000));
    Fetched("/b1.gif");
    // ShowBanner reports the impression with the banner's id, and only after the download.
    const std::vector<Command> shown = Named("ShowBanner");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(As<cmd::ShowBanner>(shown[0]).bannerId, "11");
    EXPECT_TRUE(form->BannerPanel->isVisibleTo(form));
    // The strip is 65 pixels high for a 60-pixel picture, and the picture is centred: in a strip
    // 600 wide it sits at x = 66.
    EXPECT_EQ(form->BannerPanel->height(), 65);
    EXPECT_EQ(form->Banner1->size(), QSize(468, 60));
    EXPECT_EQ(form->Banner1->x(), (form->BannerPanel->width() - 468) / 2);
    EXPECT_EQ(form->Banner1->Picture().pixelColor(5, 5), QColor(Qt::red));

    // Firing the timer asks for the next banner with the key from the last banner, "5".
    timer->Fire();
    asked = Named("GetBanner");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(As<cmd::GetBanner>(asked[0]).key, "5");
    EXPECT_EQ(As<cmd::GetBanner>(asked[0]).window, form->ComponentName().toStdString());

    // 0 or no number: the timer is left as it is, here stopped, so the rotation ends.
    for (const char* seconds : {"0", "soon", "-3"}) {
        SayBanner(form, "6", "/b2.jpg", seconds, "12");
        EXPECT_FALSE(timer->Active()) << seconds;
    }
    SayBanner(form, "7", "/b2.jpg", "2", "12");
    EXPECT_EQ(timer->Interval(), std::chrono::milliseconds(2000));
    // A seconds value that is not a number leaves the running timer and its 2000 ms as they were.
    SayBanner(form, "7", "/b2.jpg", "x", "12");
    EXPECT_TRUE(timer->Active());
    EXPECT_EQ(timer->Interval(), std::chrono::milliseconds(2000));
    // A banner for a window that is not open changes nothing.
    ServerSays(cmd::Encode(cmd::Banner{.key = "9",
                                       .pictureUrl = web.Url("/b1.gif"),
                                       .clickUrl = "",
                                       .seconds = "50",
                                       .window = "chat1",
                                       .bannerId = "99"}));
    // Key and interval still hold what the last banner for this form set.
    EXPECT_EQ(form->BannerKey, "7");
    EXPECT_EQ(timer->Interval(), std::chrono::milliseconds(2000));
}

TEST_F(BannerPaintTest, OneClickIsReportedPerBannerAndOnlyWebAddressesOpen) {
    TChatForm* form = Enter();
    ASSERT_NE(form, nullptr);
    SayBanner(form, "1", "/b1.gif", "30", "21");
    Fetched("/b1.gif");
    // Drops the ShowBanner and other commands sent so far, so only clicks are counted below.
    TakeSent();
    Click(form);
    Click(form);
    std::vector<Command> clicks = Named("ClickBanner");
    // Two clicks on the same banner report it once, yet the address is opened on each click.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(As<cmd::ClickBanner>(clicks[0]).bannerId, "21");
    EXPECT_EQ(opened, (std::vector<std::string>{"http://ads.example/", "http://ads.example/"}));

    // The next banner is reported again; an address that is not a web page never opens.
    opened.clear();
    // The click address is not a web address, so clicks still report the banner but open nothing.
    SayBanner(form, "2", "/b2.jpg", "30", "22", "file:///etc/passwd");
    Fetched("/b2.jpg");
    // JPEG compression turns the pure blue into 254; the check also shows the new picture replaced
    // the red one.
    EXPECT_EQ(form->Banner1->Picture().pixelColor(5, 5).blue(), 254);  // JPEG's blue
    Click(form);
    Click(form);
    clicks = Named("ClickBanner");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(As<cmd::ClickBanner>(clicks[0]).bannerId, "22");
    EXPECT_TRUE(opened.empty());
    // Of these four only the https address with a host passes, in upper case as well; http with no
    // host, javascript and ftp are refused.
    for (const char* address :
         {"javascript:alert(1)", "HTTPS://ads.example/x", "http://", "ftp://a/"})
        EXPECT_EQ(IsBannerClickAddress(address), std::string(address) == "HTTPS://ads.example/x")
            << address;
}

TEST_F(BannerPaintTest, NoImpressionWithoutANewPicture) {
    TChatForm* form = Enter();
    ASSERT_NE(form, nullptr);
    TakeSent();
    // A PNG address, a missing picture, a web page in place of a picture, a picture too
    // large: nothing shown, nothing counted, the strip still hidden.
    SayBanner(form, "1", "/b3.png", "30", "31");
    // A missing picture gets the 404 reply.
    SayBanner(form, "2", "/gone.gif", "30", "32");
    Fetched("/gone.gif");
    SayBanner(form, "3", "/page.gif", "30", "33");
    Fetched("/page.gif");
    // The same key again, now with the oversized GIF; Fetched waits only for the request, and the
    // picture is still not shown.
    SayBanner(form, "3", "/big.gif", "30", "36");
    Fetched("/big.gif");
    // Extra wait so a late result of any of the four would show up.
    QTest::qWait(200);
    EXPECT_TRUE(Named("ShowBanner").empty());
    // A PNG address is never requested at all.
    EXPECT_EQ(web.hits["/b3.png"], 0);
    EXPECT_FALSE(form->BannerPanel->isVisibleTo(form));

    SayBanner(form, "4", "/b1.gif", "30", "34");
    Fetched("/b1.gif");
    ASSERT_EQ(Named("ShowBanner").size(), 1u);
    // After a picture, a PNG leaves it in place and still reports nothing.
    SayBanner(form, "5", "/b3.png", "30", "35");
    QTest::qWait(50);
    EXPECT_TRUE(Named("ShowBanner").empty());
    EXPECT_EQ(form->Banner1->Picture().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_TRUE(form->BannerPanel->isVisibleTo(form));
}

// ---- drawing pad ---------------------------------------------------------------------------

class PaintTest : public BannerPaintTest {
protected:
    // Permission is set before the form opens, since the paint button's visibility depends on it;
    // processEvents runs pending events once the pad is shown, and TakeSent drops what opening
    // sent.
    TChatForm* PadOpen() {
        dm->Own.PaintAllowed = true;
        TChatForm* form = Enter();
        if (!form) return nullptr;
        form->PaintButClick();
        QApplication::processEvents();
        TakeSent();
        return form;
    }
    // Counts pixels of color from 'from' in steps of 'step', stopping at the image edge or at
    // another colour; 'from' itself is counted.
    static int RunLength(const QImage& image, QPoint from, QPoint step, QColor color) {
        int n = 0;
        for (QPoint p = from; image.rect().contains(p) && image.pixelColor(p) == color; p += step)
            ++n;
        return n;
    }
    // Pixels of one colour across a point, along a direction.
    static int Across(const QImage& image, QPoint at, QPoint step, QColor color) {
        // The start point is counted by both runs, hence the -1; if it is not of the colour the
        // result is -1.
        return RunLength(image, at, step, color) + RunLength(image, at, -step, color) - 1;
    }
};

TEST_F(PaintTest, PaintButtonNeedsThePermissionAndSwapsInputAndPad) {
    // Without the permission the paint button stays hidden and clicking it does nothing.
    dm->Own.PaintAllowed = false;
    TChatForm* form = Enter();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->PaintBut->isVisibleTo(form));
    form->PaintButClick();
    EXPECT_FALSE(form->PadShown());
    form->close();

    form = PadOpen();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->PaintBut->isVisibleTo(form));
    EXPECT_EQ(form->PaintBut->toolTip(), QStringLiteral("Painter"));
    EXPECT_TRUE(form->PadShown());
    // The pad takes the place of the input box, and the button's caption names what a click goes
    // back to.
    EXPECT_TRUE(form->SendMemo->isHidden());
    EXPECT_EQ(form->PaintBut->text(), QStringLiteral("Text"));
    // The drawing image matches the pad widget's size.
    EXPECT_EQ(form->PaintImage->Image().size(), form->PaintImage->size());
    form->PaintButClick();
    EXPECT_FALSE(form->PadShown());
    EXPECT_FALSE(form->SendMemo->isHidden());
    EXPECT_EQ(form->PaintBut->text(), QStringLiteral("Paint"));
}

TEST_F(PaintTest, StrokesFollowTheBarAndErasingIsThreeTimesWider) {
    TChatForm* form = PadOpen();
    ASSERT_NE(form, nullptr);
    PaintPad* pad = form->PaintImage;
    // The strokes reach x = 240 and must fit inside the pad.
    ASSERT_GE(pad->width(), 250);
    // A black field of thick strokes, clear of the corner whose colour erasing takes.
    form->Composer()->SetFontColor(0x000000);
    form->Composer()->SetHtmlSize(7);
    // Fifteen strokes at y = 6, 10, …, 62, four apart and drawn at size 7, cover the band so
    // erased widths can be measured on black.
    for (int y = 6; y <= 64; y += 4) {
        pad->Press(QPoint(20, y), Qt::LeftButton);
        pad->Move(QPoint(240, y));
        pad->Release();
    }
    // Any stroke marks the pad as having something to send.
    EXPECT_TRUE(pad->PadDirty);
    EXPECT_EQ(pad->Image().pixelColor(100, 30), QColor(Qt::black));

    form->Composer()->SetHtmlSize(2);
    // A right-button press alone sets both Erasing and Drawing; Release ends Drawing.
    pad->Press(QPoint(60, 30), Qt::RightButton);
    EXPECT_TRUE(pad->Erasing);
    EXPECT_TRUE(pad->Drawing);
    pad->Release();
    EXPECT_FALSE(pad->Drawing);
    // A single erasing dot at size 2 clears 2 pixels across.
    EXPECT_EQ(Across(pad->Image(), QPoint(60, 30), QPoint(1, 0), Qt::white), 2);

    pad->Press(QPoint(150, 12), Qt::RightButton);
    pad->Move(QPoint(150, 50));
    pad->Release();
    // An erasing stroke at the same size clears 6 pixels across, three times the drawing width
    // checked below.
    EXPECT_EQ(Across(pad->Image(), QPoint(150, 35), QPoint(1, 0), Qt::white), 6);

    // Drawing: the bar's colour (Windows order: blue, green, red) at the size's width.
    form->Composer()->SetFontColor(0x0000FF);
    pad->Press(QPoint(200, 20), Qt::LeftButton);
    EXPECT_FALSE(pad->Erasing);
    pad->Move(QPoint(200, 50));
    pad->Release();
    // Drawn at size 2 the red line is 2 pixels across.
    EXPECT_EQ(Across(pad->Image(), QPoint(200, 35), QPoint(1, 0), Qt::red), 2);
}

TEST_F(PaintTest, ResizingClearsTheDrawing) {
    TChatForm* form = PadOpen();
    ASSERT_NE(form, nullptr);
    PaintPad* pad = form->PaintImage;
    pad->Press(QPoint(30, 30), Qt::LeftButton);
    pad->Move(QPoint(90, 30));
    pad->Release();
    // The stroke from x = 30 to 90 passes (60, 30), so the pad is no longer white there.
    ASSERT_NE(pad->Image().pixelColor(60, 30), QColor(Qt::white));
    const int before = pad->width();
    // Widening the form by 120 widens the pad once the layout runs; WaitUntil waits for that.
    form->resize(form->width() + 120, form->height());
    ASSERT_TRUE(WaitUntil([&] { return pad->width() != before; }));
    EXPECT_EQ(pad->Image().size(), pad->size());
    QImage white(pad->Image().size(), pad->Image().format());
    white.fill(Qt::white);
    // After the resize the image has the new size and is all white, so the drawing is lost.
    EXPECT_EQ(pad->Image(), white);
}

TEST_F(PaintTest, SendingMakesOneTransparentGifPictureLine) {
    TChatForm* form = PadOpen();
    ASSERT_NE(form, nullptr);
    PaintPad* pad = form->PaintImage;
    form->NameColor = "#00AA00";
    form->Composer()->SetFontColor(0x0000FF);
    // Colour 0x0000FF draws red, at size 3.
    form->Composer()->SetHtmlSize(3);
    pad->Press(QPoint(40, 30), Qt::LeftButton);
    pad->Move(QPoint(120, 30));
    pad->Release();
    // The second click sends nothing, since the first send cleared the pad's dirty flag.
    form->SendButClick();
    form->SendButClick();  // nothing new drawn: nothing more sent
    std::vector<Command> sent = Named("ChatMsg");
    ASSERT_EQ(sent.size(), 1u);
    const auto msg = As<cmd::ChatMsg>(sent[0]);
    EXPECT_EQ(msg.room, "Lobby");
    EXPECT_EQ(msg.sender, "alice");
    // The message text is only the header with name colour and sender; the drawing travels in the
    // picture field.
    EXPECT_EQ(msg.html, RoomTextHeader("#00AA00", "alice"));
    // The picture field is escaped on the wire; unescaping gives back the GIF bytes.
    const std::string gif = UnescapeBinaryField(msg.picture);
    QImage image;
    ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(gif), "GIF"));
    image = image.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), pad->size());
    EXPECT_EQ(image.pixelColor(80, 30), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);  // the white background is see-through
    // The pad is white again, and the own drawing waits for the server's copy.
    EXPECT_EQ(pad->Image().pixelColor(80, 30), QColor(Qt::white));
    EXPECT_FALSE(pad->PadDirty);

    // Alt+S sends from the pad as well; typing on it does not reach the input.
    pad->Press(QPoint(10, 10), Qt::LeftButton);
    pad->Release();
    QTest::keyClick(pad, Qt::Key_X);
    QTest::keyClick(pad, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(Named("ChatMsg").size(), 1u);
    // The X typed on the pad did not land in the hidden input box.
    EXPECT_TRUE(form->SendMemo->toPlainText().isEmpty());
}

TEST_F(PaintTest, ReceivedPicturesKeepTheirOwnFilesAndBytes) {
    TChatForm* form = Enter();
    ASSERT_NE(form, nullptr);
    // Bytes that the wire escapes, in two pictures that arrive within one second.
    const std::string one = "GIF89a\x9A\x9C\x01 one";
    const std::string two = "GIF89a\x9C\x9C\x9A two";
    const std::string header = RoomTextHeader("#000000", "bob");
    std::string text;
    // Two pictures for Lobby and one for another room, all in one text from the server.
    cmd::Append(text, cmd::ChatMsg{"Lobby", "bob", header, EscapeBinaryField(one)});
    cmd::Append(text, cmd::ChatMsg{"Lobby", "bob", header, EscapeBinaryField(two)});
    cmd::Append(text, cmd::ChatMsg{"Elsewhere", "bob", header, EscapeBinaryField(two)});
    ServerSays(text);

    const QString folder = Path(QStringLiteral("Data/Temp/"));
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.gif")}, QDir::Files, QDir::Name);
    // Only the two Lobby pictures are saved, each in its own file even within one second.
    ASSERT_EQ(files.size(), 2);
    // Names are 14 digits with an optional _n suffix, which keeps files from the same second
    // apart.
    static const QRegularExpression stamp(QStringLiteral("^[0-9]{14}(_[0-9]+)?\\.gif$"));
    for (const QString& f : files) EXPECT_TRUE(stamp.match(f).hasMatch()) << f.toStdString();

    // Each line names its own file, which holds that line's picture.
    std::vector<std::string> lines;
    // Only the two Lobby messages appear as lines in this window.
    for (std::size_t i = 0; i < form->View()->Lines().Size(); ++i)
        lines.push_back(form->View()->Lines().At(i));
    ASSERT_EQ(lines.size(), 2u);
    // Each line ends with the img tag, a br and a space; the src is a URL that is turned back into
    // a local path.
    static const QRegularExpression src(QStringLiteral("<img src=\"([^\"]+)\"><br> $"));
    std::vector<std::string> got;
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with(header));
        const auto m = src.match(QString::fromStdString(line));
        ASSERT_TRUE(m.hasMatch()) << line;
        QFile file(QUrl(m.captured(1)).toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << line;
        got.push_back(file.readAll().toStdString());
    }
    // The files hold the exact bytes, in arrival order, escaped bytes included.
    EXPECT_EQ(got, (std::vector<std::string>{one, two}));
}

}  // namespace
}  // namespace tarnix::test
