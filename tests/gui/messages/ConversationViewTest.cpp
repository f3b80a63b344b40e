// SPDX-License-Identifier: MIT
// The conversation view on its own, as a room window would hold it: its line limit, the
// menu's clearing, the code page, an owner's own answers to image requests and lines that
// name local files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>

#include "messages/ConversationView.h"
#include "messages/HtmlView.h"
#include "messages/ImageQueue.h"
#include "support/WaitUntil.h"

namespace tarnix::test {
namespace {

// A web host that answers with an endless picture, a little at a time, until the client
// goes away; it counts what it wrote.
class EndlessPictureHost : public QObject {
public:
    EndlessPictureHost() {
        // The host listens on a free local port, which Port reports.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            socket_ = server_.nextPendingConnection();
            // Each request is read and thrown away; only the first read sends the header and
            // starts the ticks, and later reads change nothing.
            connect(socket_, &QTcpSocket::readyRead, this, [this] {
                socket_->readAll();
                if (tick_.isActive()) return;
                socket_->write("HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n\r\n");
                // One 16 KiB write every 5 ms: reaching Limit of 8 MiB takes 512 ticks, at least
                // about 2.5 seconds, which leaves the client time to give up first.
                tick_.start(5);
            });
        });
        connect(&tick_, &QTimer::timeout, this, [this] {
            // Writing stops once the client has gone or Limit is reached; written counts the bytes
            // the socket accepted.
            if (socket_->state() != QAbstractSocket::ConnectedState || written >= Limit) {
                tick_.stop();
                socket_->disconnectFromHost();
                return;
            }
            written += socket_->write(QByteArray(16 * 1024, 'x'));
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    static constexpr qint64 Limit = 8 * 1024 * 1024;
    qint64 written = 0;

private:
    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
    QTimer tick_;
};

class ConversationViewTest : public ::testing::Test {
protected:
    // Every path points into the test's temporary folder, so no test touches a real program
    // folder; maxLines is the owner's line limit.
    ConversationView::Options Options(std::size_t maxLines = 1000) const {
        ConversationView::Options options;
        // The program folder is given with its trailing slash.
        options.programDir = dir.path() + QLatin1Char('/');
        options.webHost = "localhost";
        options.codePageFile = dir.path() + QStringLiteral("/ChatCharset.dat");
        options.maxLines = maxLines;
        return options;
    }
    // The plain text of all shown lines, one text line per view line.
    QString Shown(const ConversationView& view) const { return view.Html()->PlainText(); }

    // The size of the picture line i shows for src.
    static QSize Shows(const ConversationView& view, int line, const QString& src) {
        // The picture that the line's document holds as a resource for src; when there is none,
        // the size is empty.
        return view.Html()
            ->LineDocument(line)
            ->resource(QTextDocument::ImageResource, QUrl(src))
            .value<QImage>()
            .size();
    }

    QTemporaryDir dir;
};

TEST_F(ConversationViewTest, KeepsTheOwnersLineLimitAndClearsToOneEmptyLine) {
    ConversationView view(Options(3));
    // Four lines go into a limit of three, so the oldest is pushed out.
    for (int i = 1; i <= 4; ++i) view.AddLine("line " + std::to_string(i) + "<br> ");
    ASSERT_EQ(view.Lines().Size(), 3u);
    EXPECT_EQ(view.Lines().At(0), "line 2<br> ");
    EXPECT_EQ(view.Html()->LineCount(), 3);
    EXPECT_FALSE(Shown(view).contains(QStringLiteral("line 1")));

    view.RemoveLinesContaining("LINE 3");
    EXPECT_EQ(view.Lines().Size(), 2u);
    EXPECT_EQ(Shown(view), QStringLiteral("line 2\nline 4"));

    // Clearing leaves one empty stored line, which shows as nothing.
    view.ClearChat();
    ASSERT_EQ(view.Lines().Size(), 1u);
    EXPECT_EQ(view.Lines().At(0), "");
    EXPECT_TRUE(Shown(view).isEmpty());
}

TEST_F(ConversationViewTest, ChangingTheCodePageKeepsItAndShowsTheLinesAgain) {
    QFile file(dir.path() + QStringLiteral("/ChatCharset.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds the number of the code page that LoadCharset reads.
    file.write("204\r\n");
    file.close();
    ConversationView view(Options());
    view.LoadCharset();
    EXPECT_EQ(view.Charset(), 204);
    // Raw bytes in that code page; when shown, they are decoded with it.
    view.AddLine("\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(Shown(view), QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"));

    // Changing the page decodes the stored lines again and writes the new number back to the file.
    view.SetCharset(0);
    EXPECT_EQ(Shown(view), QString::fromLatin1("\xCF\xF0\xE8\xE2\xE5\xF2"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("0\r\n"));
}

TEST_F(ConversationViewTest, AnOwnersImageAnswerComesBeforeThePictureQueue) {
    ConversationView view(Options());
    view.show();
    QStringList asked;
    // The override sees every picture source first: returning no value passes the source on to the
    // queue, while any returned image, even a null one, answers it.
    view.SetImageOverride([&](const QString& src) -> std::optional<QImage> {
        asked << src;
        if (!src.startsWith(QLatin1String("file:///"))) return std::nullopt;
        if (src.contains(QLatin1String("missing"))) return QImage();
        QImage image(7, 3, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    });
    view.AddLine("<img src=\"file:///pad.gif\"><img src=\"file:///missing.gif\">");
    EXPECT_EQ(Shows(view, 0, QStringLiteral("file:///pad.gif")), QSize(7, 3));
    // Both were the owner's: neither waits in the queue.
    EXPECT_EQ(view.Images()->Pending(), 0u);

    // A web source gets no answer from the override and waits in the queue.
    view.AddLine("<img src=\"http://localhost/cat.gif\">");
    EXPECT_TRUE(asked.contains(QStringLiteral("http://localhost/cat.gif")));
    EXPECT_EQ(view.Images()->Pending(), 1u);
}

TEST_F(ConversationViewTest, APlainPictureNameGetsThePlaceholder) {
    // A picture of that name in the program folder and in the cache, and the placeholder.
    const auto save = [&](const QString& relative, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QDir().mkpath(QFileInfo(dir.path() + QLatin1Char('/') + relative).path());
        ASSERT_TRUE(image.save(dir.path() + QLatin1Char('/') + relative, "PNG"));
    };
    // Three sizes tell the sources apart: 3 by 3 in the program folder, 4 by 4 in the cache, 5 by
    // 5 for the placeholder.
    save(QStringLiteral("x.gif"), QSize(3, 3));
    save(QStringLiteral("WebPages/Images/x.gif"), QSize(4, 4));
    save(QStringLiteral("WebPages/Images/none.gif"), QSize(5, 5));
    ConversationView view(Options());
    view.show();
    view.AddLine("<img src=\"x.gif\">");
    ASSERT_TRUE(WaitUntil([&] { return view.Images()->Pending() == 0; }));
    // The placeholder's size shows that neither file of that plain name was used.
    EXPECT_EQ(Shows(view, 0, QStringLiteral("x.gif")), QSize(5, 5));
}

TEST_F(ConversationViewTest, APictureDownloadStopsAsSoonAsItPassesTheCap) {
    EndlessPictureHost host;
    ConversationView view(Options());
    // The cap is 64 KiB, against a host willing to send 8 MiB.
    view.Images()->SetMaxPictureBytes(64 * 1024);
    view.show();
    view.AddLine("<img src=\"http://127.0.0.1:" + std::to_string(host.Port()) + "/big.gif\">");
    ASSERT_TRUE(WaitUntil([&] { return view.Images()->Pending() == 0; }, 20000));
    // The download is cut long before the host's limit, and nothing is left in the cache.
    EXPECT_LT(host.written, 2 * 1024 * 1024);
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/WebPages/Images/big.gif")));
}

TEST_F(ConversationViewTest, ALineReadsNoStyleSheetFromTheDisk) {
    // Were the sheet read, every span of class x would turn green.
    QFile sheet(dir.path() + QStringLiteral("/evil.css"));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("span.x { color: #00ff00 }\n");
    sheet.close();
    const std::string path = sheet.fileName().toStdString();
    ConversationView view(Options());
    view.show();
    // The sheet is named four ways: a relative import, an absolute import, a link element, and a
    // file URL on a line that also holds a picture.
    for (const std::string& line : {
             std::string("<style>@import url(\"evil.css\");</style><span class=\"x\">a</span>"),
             "<style>@import \"" + path + "\";</style><span class=\"x\">b</span>",
             "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + path +
                 "\">"
                 "<span class=\"x\">c</span>",
             // A picture takes the line through the view's scratch document.
             "<style>@import \"file://" + path +
                 "\";</style><img src=\"http://localhost/p.gif\">"
                 "<span class=\"x\">d</span>",
         })
        view.AddLine(line);
    // Every text fragment of every line is checked for the sheet's colour.
    int spans = 0;
    for (int i = 0; i < view.Html()->LineCount(); ++i) {
        const QTextDocument* doc = view.Html()->LineDocument(i);
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                ++spans;
                EXPECT_NE(it.fragment().charFormat().foreground().color().name(),
                          QStringLiteral("#00ff00"))
                    << it.fragment().text().toStdString();
            }
        }
    }
    // At least three fragments must have been seen, so lines that showed nothing cannot pass.
    EXPECT_GE(spans, 3);
}

}  // namespace
}  // namespace tarnix::test
