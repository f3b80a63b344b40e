// SPDX-License-Identifier: MIT
// Private messages and direct file transfer end to end: a real tarnixd, the client in
// this process on its real server connection (user alice), a protocol bot as bob, and a
// file peer for bob built on the transfer codec over loopback sockets.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>

#include "bot/Bot.h"
#include "bot/TarnixdProcess.h"
#include "logon/First.h"
#include "messages/HtmlView.h"
#include "messages/Msg.h"
#include "session/Startup.h"
#include "support/ClientFixture.h"
#include "support/LiveClientTest.h"
#include "support/MsgFormLines.h"
#include "support/WaitUntil.h"
#include "transfer/FileTransfer.h"
#include "transfer/FileTransferController.h"
#include "transfer/SFileClient.h"

namespace tarnix::test {
namespace {

using testbot::Bot;
using testbot::TarnixdProcess;

// Byte i is (7i + i/1031) mod 256. The i/1031 term shifts the 256-byte cycle after every 1031
// bytes, so a misplaced block still differs. For example, i = 1031 gives 7217 + 1 = 7218, and 7218
// mod 256 = 50.
std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 1031) & 0xFF);
    return data;
}

// What a peer that follows the protocol shows for message HTML in a code page: the bytes
// decoded in that code page, numeric character references as their characters, tags gone.
QString PeerRendersText(const std::string& html, const char* codec) {
    // Tags are stripped before references are replaced, and only decimal references like "&#345;"
    // are turned into characters; named ones stay as text.
    QStringDecoder decoder(codec);
    QString text = decoder.decode(QByteArray::fromStdString(html));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    text.remove(tag);
    static const QRegularExpression reference(QStringLiteral("&#([0-9]+);"));
    QString out;
    qsizetype last = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const char32_t c = m.captured(1).toUInt();
        out += QString::fromUcs4(&c, 1);
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

// bob's file receiver: one connection, the receiving state of the transfer codec.
class FilePeerReceiver : public QObject {
public:
    // Listens on any free localhost port. Each arriving chunk is fed to the receiving codec, its
    // reply is written back, and complete latches once the codec reports the end.
    FilePeerReceiver() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            socket_ = server_.nextPendingConnection();
            connect(socket_, &QTcpSocket::readyRead, this, [this] {
                const QByteArray bytes = socket_->readAll();
                const auto step = receiver_.Feed(std::string_view(bytes.constData(), bytes.size()));
                if (!step.reply.empty())
                    socket_->write(step.reply.data(), qint64(step.reply.size()));
                if (step.complete) complete = true;
            });
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    const TransferReceiver& Receiver() const { return receiver_; }
    bool complete = false;

private:
    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
    TransferReceiver receiver_;
};

// bob's file sender: the sending state of the transfer codec, optionally cut after some bytes.
class FilePeerSender : public QObject {
public:
    // On connect it sends the greeting and header. Each reply is then fed to the sending codec,
    // which hands back the next bytes to write. With cutAfter 0 nothing is cut.
    FilePeerSender(std::string data, std::string name, std::size_t cutAfter = 0)
        : job_(std::move(data), name), cutAfter_(cutAfter) {
        connect(&socket_, &QTcpSocket::connected, this, [this] {
            const std::string hello = TransferSendJob::Greeting() + job_.Header();
            socket_.write(hello.data(), qint64(hello.size()));
        });
        connect(&socket_, &QTcpSocket::readyRead, this, [this] {
            const QByteArray bytes = socket_.readAll();
            const auto step = job_.Feed(std::string_view(bytes.constData(), bytes.size()));
            std::string out = step.toSend;
            // Writes only up to cutAfter_ total bytes, then resets the connection. For example,
            // with a cut at 300000, 290000 bytes sent and 20000 pending, only 10000 go out.
            if (cutAfter_ > 0 && sent_ + out.size() >= cutAfter_) {
                out.resize(cutAfter_ - sent_);
                socket_.write(out.data(), qint64(out.size()));
                socket_.flush();
                socket_.abort();
                cut = true;
                return;
            }
            sent_ += out.size();
            if (!out.empty()) socket_.write(out.data(), qint64(out.size()));
            if (step.finished) finished = true;
        });
    }
    void Connect(const QString& address, quint16 port) { socket_.connectToHost(address, port); }
    bool finished = false;
    bool cut = false;

private:
    QTcpSocket socket_;
    TransferSendJob job_;
    std::size_t cutAfter_;
    std::size_t sent_ = 0;
};

class MessagesE2ETest : public LiveClientTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        // Binds port 0 just to learn a free port number, which alice's client is then given as its
        // file port.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        filePort_ = probe.serverPort();
        probe.close();
        // Gives the message sound a file, so a played sound can be checked by its name.
        Write(QStringLiteral("Data/Sound/Msg.wav"), "RIFF");
        ASSERT_NO_FATAL_FAILURE(StartClientAsAlice(filePort_));

        bob_ = std::make_unique<Bot>();
        ASSERT_TRUE(bob_->Connect(server_->ChatPort()));
        ASSERT_TRUE(bob_->LoginOk("bob", "bob123"));
    }

    void TearDown() override {
        session_.reset();
        bob_.reset();
        LiveClientTest::TearDown();
    }

    template <class C>
    std::optional<C> BobGets(int timeoutMs = 15000) {
        return Gets<C>(*bob_, {}, timeoutMs);
    }

    // alice's window for bob, opened from the contact list.
    TMsgForm* OpenBob() {
        // Opens through the contact-list path with bob's name and user id, then looks the window
        // up by peer name; the tests assert the result is not null.
        OpenMessageWindow(*dm_, QStringLiteral("bob"), QString::fromStdString(bob_->UserId()),
                          true);
        return FindMsgFormByPeer(*dm_, "bob");
    }

    quint16 filePort_ = 0;
    std::unique_ptr<Bot> bob_;
};

TEST_F(MessagesE2ETest, MessageFromTheWindowReachesThePeerWithItsHtmlAndStatusFollows) {
    TMsgForm* form = OpenBob();
    ASSERT_NE(form, nullptr);
    // The URL must turn into a link in the sent HTML, while ":)" stays as text.
    form->SendMemo->setPlainText(QStringLiteral("hello http://x.y :)"));
    form->SendButClick();

    const auto msg = BobGets<cmd::PrivMsgToClient>();
    ASSERT_TRUE(msg.has_value());
    EXPECT_EQ(msg->sender, "alice");
    EXPECT_EQ(msg->html,
              "<b><font size=\"2\" color=\"#000000\">hello <a href=\"http://x.y\">http://x.y</a> "
              ":)</font></b>");
    EXPECT_EQ(msg->window, form->ComponentName().toStdString());
    // Status text 28 shows once the message is sent; text 29 replaces it only after bob's receipt.
    ASSERT_TRUE(WaitUntil([&] { return form->StatusText() == dm_->LangText(28); }));

    // bob's client confirms; alice's status line says delivered.
    bob_->Send(cmd::RRPrivMsg{"alice", msg->window});
    ASSERT_TRUE(WaitUntil([&] { return form->StatusText() == dm_->LangText(29); }));
}

TEST_F(MessagesE2ETest, PeersMessageOpensAFlashingWindowWithSoundAndIsReceiptedAtOnce) {
    // "|05" in incoming HTML must render as the Smile5 picture in alice's view.
    bob_->Send(cmd::PrivMsg{"alice", "bob", "<b>hi there</b> |05", "msgBob", bob_->UserId()});
    TMsgForm* form = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (form = FindMsgFormByPeer(*dm_, "bob")) != nullptr; }));
    // alice's client sends the receipt on its own, naming bob's window "msgBob".
    const auto receipt = BobGets<cmd::RRPrivMsg>();
    ASSERT_TRUE(receipt.has_value());
    EXPECT_EQ(receipt->peer, "alice");
    EXPECT_EQ(receipt->window, "msgBob");

    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Flashing());
    EXPECT_EQ(form->HtmlSize, 3);
    EXPECT_EQ(form->StatusText(), dm_->LangText(30));
    ASSERT_EQ(sound_.played.size(), 1u);
    EXPECT_TRUE(sound_.played[0].endsWith(QStringLiteral("Msg.wav")));
    ASSERT_EQ(form->ViewLines.Size(), 1u);
    EXPECT_NE(form->ViewLines.At(0).find(
                  "<b>hi there</b> <img src=\"http://127.0.0.1/smiles/Smile5.gif\">"),
              std::string::npos);
}

TEST_F(MessagesE2ETest, AMegabyteGoesToThePeerAndComesBackByteForByte) {
    const std::string data = Pattern(1024 * 1024);
    Write(QStringLiteral("out/big.bin"), data);
    TMsgForm* form = OpenBob();
    ASSERT_NE(form, nullptr);

    // alice offers; bob accepts and receives on his file peer.
    dialogs_.fileAnswers << Path(QStringLiteral("out/big.bin"));
    form->FileButClick();
    const auto offer = BobGets<cmd::PrivFileToClient>();
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->sender, "alice");
    EXPECT_EQ(offer->fileName, "big.bin");
    // The size text is 1048576 / 1024 = 1024 with two decimals.
    EXPECT_EQ(offer->size, "1024.00kB");
    FilePeerReceiver receiver;
    QSignalSpy sentPackets(form->Transfer(), &FileTransferController::ProgressChanged);
    int highestBar = 0;
    // Samples the bar on every progress signal; the final check shows it moved above 0.
    QObject::connect(form->Transfer(), &FileTransferController::ProgressChanged, form,
                     [&] { highestBar = std::max(highestBar, form->Progress->value()); });
    // bob accepts and names his receiver's port, so alice's side connects to it and sends.
    bob_->Send(cmd::RPrivFile{"OK", "alice", "127.0.0.1", std::to_string(receiver.Port())});
    ASSERT_TRUE(
        WaitUntil([&] { return HasLineWith(*form, "File transfered sucessfully."); }, 60000));
    EXPECT_TRUE(receiver.complete);
    EXPECT_TRUE(receiver.Receiver().Data() == data);
    EXPECT_EQ(sentPackets.size(), 32);
    EXPECT_GT(highestBar, 0);

    // bob offers it back; alice saves it where she chooses.
    bob_->Send(cmd::PrivFile{"alice", "bob", "big.bin", "1024.00kB"});
    // The offer shows in alice's window as a SAVEFILE link; clicking it with a queued dialog
    // answer accepts it.
    ASSERT_TRUE(WaitUntil([&] { return HasLineWith(*form, "SAVEFILE#bob@big.bin"); }));
    dialogs_.fileAnswers << Path(QStringLiteral("Received Files/back.bin"));
    form->LinkClicked("SAVEFILE#bob@big.bin");
    const auto answer = BobGets<cmd::RPrivFileToClient>();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->peer, "alice");
    EXPECT_EQ(answer->result, "OK");
    // Each accepted offer listens on the first free port from FilePort; the answer says which.
    const int port = SafeStrToInt(answer->port);
    EXPECT_GE(port, filePort_);
    FilePeerSender sender(data, "big.bin");
    sender.Connect(QString::fromStdString(answer->address), static_cast<quint16>(port));
    ASSERT_TRUE(WaitUntil([&] { return sender.finished; }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return HasLineWith(*form, "File transfered sucessfully."); }));
    QFile back(Path(QStringLiteral("Received Files/back.bin")));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_TRUE(back.readAll().toStdString() == data);
}

TEST_F(MessagesE2ETest, RefusedOfferIsReportedToTheSender) {
    Write(QStringLiteral("out/a.txt"), "abc");
    TMsgForm* form = OpenBob();
    ASSERT_NE(form, nullptr);
    dialogs_.fileAnswers << Path(QStringLiteral("out/a.txt"));
    form->FileButClick();
    ASSERT_TRUE(BobGets<cmd::PrivFileToClient>().has_value());
    // A refusal must be shown both as a line in the window and in the status bar.
    bob_->Send(cmd::RPrivFile{"NO", "alice"});
    ASSERT_TRUE(WaitUntil([&] { return HasLineWith(*form, "File transfer canseled by user."); }));
    EXPECT_EQ(form->StatusText(), QStringLiteral("File transfer canseled by user."));
}

TEST_F(MessagesE2ETest, CutTransferSaysAbortedAndLeavesNoFile) {
    bob_->Send(cmd::PrivFile{"alice", "bob", "cut.bin", "1024.00kB"});
    TMsgForm* form = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (form = FindMsgFormByPeer(*dm_, "bob")) != nullptr; }));
    dialogs_.fileAnswers << Path(QStringLiteral("Received Files/cut.bin"));
    form->LinkClicked("SAVEFILE#bob@cut.bin");
    const auto answer = BobGets<cmd::RPrivFileToClient>();
    ASSERT_TRUE(answer.has_value());
    // Cut after 300000 of 1048576 bytes, so alice has part of the file when the connection drops.
    FilePeerSender sender(Pattern(1024 * 1024), "cut.bin", 300000);
    sender.Connect(QString::fromStdString(answer->address),
                   static_cast<quint16>(SafeStrToInt(answer->port)));
    ASSERT_TRUE(WaitUntil([&] { return HasLineWith(*form, "File transfer aborted."); }, 30000));
    EXPECT_TRUE(sender.cut);
    // Neither the chosen name nor any other partial file may remain.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Received Files/cut.bin"))));
    EXPECT_TRUE(QDir(Path(QStringLiteral("Received Files"))).entryList(QDir::Files).isEmpty());
}

// Letters whose bytes would be command or mark bytes, and letters the code page cannot
// hold, travel as character references: the message arrives whole, is receipted, and a
// peer shows exactly what was typed.
TEST_F(MessagesE2ETest, CzechRussianAndMarkLettersArriveWholeAndShowAsTyped) {
    const struct {
        // Each code page number is paired with the codec a peer would decode it with.
        const char* charset;  // input code page number
        const char* codec;
        QString text;
    } cases[] = {
        {"238", "windows-1250", QStringLiteral("Příliš žluťoučký kůň: š, ž, ř")},
        {"204", "windows-1251", QStringLiteral("Съешь ещё этих мягких булок: ж, щ, љ")},
        {"0", "windows-1252", QStringLiteral("© ® and š ž ř ж щ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        // Both settings files are written before this case's window opens.
        Write(QStringLiteral("Data/SendCharset.dat"), std::string(c.charset) + "\r\n");
        Write(QStringLiteral("Data/ChatCharset.dat"), std::string(c.charset) + "\r\n");
        TMsgForm* form = OpenBob();
        ASSERT_NE(form, nullptr);
        form->SendMemo->setPlainText(c.text);
        form->SendButClick();

        const auto msg = BobGets<cmd::PrivMsgToClient>();
        ASSERT_TRUE(msg.has_value());
        EXPECT_EQ(msg->window, form->ComponentName().toStdString());
        // Decodes bob's HTML as a peer would and must get back exactly the typed text.
        EXPECT_EQ(PeerRendersText(msg->html, c.codec), c.text);
        bob_->Send(cmd::RRPrivMsg{"alice", msg->window});
        ASSERT_TRUE(WaitUntil([&] { return form->StatusText() == dm_->LangText(29); }));
        // The own view shows the line as typed too.
        EXPECT_TRUE(form->ChMemo->PlainText().contains(c.text));
        form->close();
        // Runs pending deferred deletions now, before the next case opens a window for bob.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// alice offers two files to bob, who accepts the second one first: each answer names its
// file, and each transfer carries the file it answers.
TEST_F(MessagesE2ETest, TwoOffersToOnePeerEachArriveUnderTheirOwnName) {
    // The second file is 50000 bytes of the pattern shifted by one, so it differs from the first
    // file's start. A swapped transfer fails the byte compares.
    const std::string first = Pattern(70000), second = Pattern(50000).substr(1) + "x";
    Write(QStringLiteral("out/first.bin"), first);
    Write(QStringLiteral("out/second.bin"), second);
    TMsgForm* form = OpenBob();
    ASSERT_NE(form, nullptr);
    // Zero pauses keep both transfers fast.
    form->Transfer()->HeaderPauseMs = form->Transfer()->AckPauseMs = 0;
    for (const char* name : {"out/first.bin", "out/second.bin"}) {
        dialogs_.fileAnswers << Path(QString::fromLatin1(name));
        form->FileButClick();
        ASSERT_TRUE(BobGets<cmd::PrivFileToClient>().has_value());
    }

    FilePeerReceiver forSecond, forFirst;
    bob_->Send(
        cmd::RPrivFile{"OK", "alice", "127.0.0.1", std::to_string(forSecond.Port()), "second.bin"});
    ASSERT_TRUE(WaitUntil([&] { return forSecond.complete; }, 30000));
    bob_->Send(
        cmd::RPrivFile{"OK", "alice", "127.0.0.1", std::to_string(forFirst.Port()), "first.bin"});
    ASSERT_TRUE(WaitUntil([&] { return forFirst.complete; }, 30000));
    EXPECT_EQ(forSecond.Receiver().FileName(), "second.bin");
    EXPECT_TRUE(forSecond.Receiver().Data() == second);
    EXPECT_EQ(forFirst.Receiver().FileName(), "first.bin");
    EXPECT_TRUE(forFirst.Receiver().Data() == first);
    // Both offers were answered, so none may stay open.
    EXPECT_TRUE(form->Transfer()->OpenOffers().empty());
}

// bob and carol send alice a file each at the same time: every accepted offer waits on a
// port of its own, and each file lands under the name alice chose for it.
TEST_F(MessagesE2ETest, TwoPeersSendFilesToOneUserAtOnce) {
    Bot carol;
    ASSERT_TRUE(carol.Connect(server_->ChatPort()));
    ASSERT_TRUE(carol.LoginOk("carol", "carol123"));
    const std::string fromBob = Pattern(200000), fromCarol = Pattern(150000).substr(7);
    // Both peers offer the same name; "195.31kB" is 200000 / 1024 and "146.48kB" is 150000 / 1024,
    // each rounded to two decimals.
    bob_->Send(cmd::PrivFile{"alice", "bob", "same.bin", "195.31kB"});
    carol.Send(cmd::PrivFile{"alice", "carol", "same.bin", "146.48kB"});
    TMsgForm* bobs = nullptr;
    TMsgForm* carols = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        bobs = FindMsgFormByPeer(*dm_, "bob");
        carols = FindMsgFormByPeer(*dm_, "carol");
        return bobs && carols && HasLineWith(*bobs, "SAVEFILE#") &&
               HasLineWith(*carols, "SAVEFILE#");
    }));

    // The dialog answers are taken in click order: bob's link first, then carol's.
    dialogs_.fileAnswers << Path(QStringLiteral("Received Files/from-bob.bin"))
                         << Path(QStringLiteral("Received Files/from-carol.bin"));
    bobs->LinkClicked("SAVEFILE#bob@same.bin");
    carols->LinkClicked("SAVEFILE#carol@same.bin");
    const auto toBob = BobGets<cmd::RPrivFileToClient>();
    const auto toCarol = Gets<cmd::RPrivFileToClient>(carol);
    ASSERT_TRUE(toBob.has_value());
    ASSERT_TRUE(toCarol.has_value());
    EXPECT_EQ(toBob->fileName, "same.bin");
    EXPECT_EQ(toCarol->fileName, "same.bin");
    // Each accepted offer must listen on its own port, even with equal file names.
    EXPECT_NE(toBob->port, toCarol->port);

    FilePeerSender bobSends(fromBob, "same.bin"), carolSends(fromCarol, "same.bin");
    bobSends.Connect(QString::fromStdString(toBob->address),
                     static_cast<quint16>(SafeStrToInt(toBob->port)));
    carolSends.Connect(QString::fromStdString(toCarol->address),
                       static_cast<quint16>(SafeStrToInt(toCarol->port)));
    ASSERT_TRUE(WaitUntil([&] { return bobSends.finished && carolSends.finished; }, 60000));
    ASSERT_TRUE(WaitUntil([&] {
        return HasLineWith(*bobs, "File transfered sucessfully.") &&
               HasLineWith(*carols, "File transfered sucessfully.");
    }));
    QFile bobFile(Path(QStringLiteral("Received Files/from-bob.bin")));
    QFile carolFile(Path(QStringLiteral("Received Files/from-carol.bin")));
    ASSERT_TRUE(bobFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(carolFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(bobFile.readAll().toStdString() == fromBob);
    EXPECT_TRUE(carolFile.readAll().toStdString() == fromCarol);
}

}  // namespace
}  // namespace tarnix::test
