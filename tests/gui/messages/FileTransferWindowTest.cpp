// SPDX-License-Identifier: MIT
// Direct file transfer through the message window: offers, answers and real loopback
// connections to and from peers made of the transfer components or a raw socket, several
// at once.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <memory>

#include "messages/HtmlView.h"
#include "messages/Msg.h"
#include "protocol/pub.h"
#include "support/ClientFixture.h"
#include "support/MsgFormLines.h"
#include "support/WaitUntil.h"
#include "transfer/FileTransfer.h"
#include "transfer/FileTransferController.h"
#include "transfer/SFileClient.h"
#include "transfer/SFileServer.h"

namespace tarnix::test {
namespace {

quint16 FreePort() {
    // The system picks a free local port for the probe; the probe closes when it goes out of
    // scope, so the port stays free only until something else takes it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    // Each byte is the low eight bits of i*131 + i/977: byte 1 is 131, byte 2 is 262 & 0xFF = 6,
    // and byte 977 is 127988 & 0xFF = 244.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return data;
}

// A peer's receiving end on the transfer codec: takes one connection and keeps what came.
class PeerReceiver : public QObject {
public:
    PeerReceiver() {
        server_.listen(QHostAddress::LocalHost);
        // Every connection feeds the one receiver, so one PeerReceiver serves one transfer.
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                const QByteArray bytes = socket->readAll();
                // Each read goes through the receiver, and whatever reply it returns is written
                // back so the sender can go on.
                const auto step = receiver.Feed(std::string_view(bytes.constData(), bytes.size()));
                if (!step.reply.empty())
                    socket->write(step.reply.data(), static_cast<qint64>(step.reply.size()));
            });
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    // The receiver is public so that tests can read its mode, file name and data once the transfer
    // is done.
    TransferReceiver receiver;

private:
    QTcpServer server_;
};

class FileTransferWindowTest : public ClientFixture {
protected:
    // The port an accepted offer listens on: the first free one from FilePort. Another test
    // program running at the same time may hold FilePort itself.
    static quint16 Listening(TMsgForm* form) {
        const std::vector<quint16> ports = form->Transfer()->ListeningPorts();
        // The last port in the list, or 0 when none is listening.
        return ports.empty() ? 0 : ports.back();
    }

    void SetUp() override {
        ClientFixture::SetUp();
        PrepareFolder();
        // The fourth line of addr.dat is FilePort, set to a port just found free.
        filePort = FreePort();
        WriteFile(QStringLiteral("Data/addr.dat"),
                  "localhost\r\n127.0.0.1\r\n6000\r\n" + std::to_string(filePort) + "\r\n");
        Start();
        LogOn("alice");
        TakeSent();
    }

    // A peer offers a file; the peer's window shows the offer.
    TMsgForm* Offer(const std::string& fileName, const std::string& sizeText = "97.66kB",
                    const std::string& from = "bob") {
        // The size text travels as the server's text and is shown as given.
        ServerSays(cmd::Encode(cmd::PrivFileToClient{from, fileName, sizeText, "7"}));
        TMsgForm* form = FindMsgFormByPeer(*dm, from);
        // Zero pauses between header and acknowledgements make transfers finish quickly; null
        // comes back when no window opened.
        if (form) form->Transfer()->HeaderPauseMs = form->Transfer()->AckPauseMs = 0;
        return form;
    }

    // The window of a peer, as a message from it opens it.
    TMsgForm* WindowOf(const std::string& peer) {
        // A plain message opens the peer's window without any offer.
        ServerSays(cmd::Encode(cmd::PrivMsgToClient{peer, "hi", "msg1", "7"}));
        TMsgForm* form = FindMsgFormByPeer(*dm, peer);
        if (form) form->Transfer()->HeaderPauseMs = form->Transfer()->AckPauseMs = 0;
        return form;
    }

    // The own offer of a file written under out/.
    void OfferOwn(TMsgForm* form, const QString& name, const std::string& data) {
        WriteFile(QStringLiteral("out/") + name, data);
        // The file dialog's next answer is the file to offer.
        dialogs.fileAnswers << Path(QStringLiteral("out/") + name);
        form->FileButClick();
    }

    // Starts sending data as a peer's client would, under name, to a port of this client.
    TSFileClient& SendAsPeer(const std::string& data, const std::string& name, quint16 port) {
        // Each peer gets its own folder, peer0, peer1 and so on, so two peers can send files of
        // the same name.
        const QString folder = Path(QStringLiteral("peer%1").arg(peers.size()));
        QDir().mkpath(folder);
        QFile f(folder + QLatin1Char('/') + QString::fromStdString(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data.data(), static_cast<qint64>(data.size()));
        f.close();
        // Peers are held by unique_ptr, so the returned reference and any spy on it stay valid as
        // the vector grows; they live until the fixture ends.
        auto& peer = *peers.emplace_back(std::make_unique<TSFileClient>());
        peer.HeaderPauseMs = 0;
        peer.AckPauseMs = 0;
        peer.Address = QStringLiteral("127.0.0.1");
        peer.Port = port;
        peer.FileName = f.fileName();
        peer.Start();
        return peer;
    }

    quint16 filePort = 0;
    std::vector<std::unique_ptr<TSFileClient>> peers;
};

TEST_F(FileTransferWindowTest, AcceptedOfferIsSavedUnderTheChosenNameByteForByte) {
    // The offered name carries a path and a space; the save link keeps it whole.
    TMsgForm* form = Offer("../../etc/my file.bin");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(
        HasLineWith(*form, "<a href=\"SAVEFILE#bob@../../etc/my file.bin\">Save as...</a>"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Incoming file transfer."));
    // Two offers: completing one clears every pending offer line.
    ServerSays(cmd::Encode(cmd::PrivFileToClient{"bob", "other.txt", "1B", "7"}));

    // A file of the chosen name already exists; the transfer writes over it.
    const QString target = Path(QStringLiteral("Received Files/kept.bin"));
    WriteFile(QStringLiteral("Received Files/kept.bin"), "an older file of that name");
    dialogs.fileAnswers << target;
    // The view hands the link over percent-encoded.
    emit form->ChMemo->anchorClicked(QUrl(QStringLiteral("SAVEFILE#bob@../../etc/my file.bin")));

    // Only the base name is proposed, in the received-files folder.
    ASSERT_EQ(dialogs.proposedPaths.size(), 1);
    EXPECT_EQ(dialogs.proposedPaths[0],
              dm->ProgramDir() + QStringLiteral("Received Files/my file.bin"));
    // Accepting answers OK with the own address, the listening port and the offered name as it
    // came, path included.
    const std::vector<cmd::RPrivFile> answers = TakeSentAs<cmd::RPrivFile>();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, "OK");
    EXPECT_EQ(answers[0].peer, "bob");
    EXPECT_FALSE(answers[0].address.empty());
    EXPECT_GE(SafeStrToInt(answers[0].port), filePort);
    EXPECT_EQ(answers[0].port, std::to_string(Listening(form)));
    EXPECT_EQ(answers[0].fileName, "../../etc/my file.bin");
    // The accepted offer's line goes, and the other offer's line stays until the transfer ends.
    EXPECT_FALSE(HasLineWith(*form, "SAVEFILE#bob@../../etc/my file.bin"));
    EXPECT_TRUE(HasLineWith(*form, "other.txt"));

    // The peer's File frame carries the base name of what it offered.
    const std::string data = Pattern(100000);
    TSFileClient& peer = SendAsPeer(data, "my file.bin", Listening(form));
    QSignalSpy packets(&peer, &TSFileClient::PacketSend);
    QSignalSpy sent(&peer, &TSFileClient::Send);
    // Send fires once the whole file is out.
    ASSERT_TRUE(sent.wait(10000));
    // 32768, 32768, 32768 and 1696 bytes, one per acknowledgement.
    ASSERT_EQ(packets.size(), 4);
    // The last packet's second value is the running total, 100000.
    EXPECT_EQ(packets[3][1].toLongLong(), 100000);
    ASSERT_TRUE(WaitUntil([&] { return HasLineWith(*form, "File transfered sucessfully."); }));
    // The older content is gone, and the file holds exactly the sent bytes.
    EXPECT_EQ(ReadFile(QStringLiteral("Received Files/kept.bin")), data);
    EXPECT_FALSE(HasLineWith(*form, "SAVEFILE#"));
    EXPECT_FALSE(HasLineWith(*form, "CANCELFILE#"));
    EXPECT_FALSE(form->Progress->isVisible());
    // The port closes once the transfer ends.
    EXPECT_TRUE(form->Transfer()->ListeningPorts().empty());
}

TEST_F(FileTransferWindowTest, AnOfferNamesItsFileAsTextAndItsLinkStillWorks) {
    // The file name holds markup, a picture tag and an entity.
    const std::string name = "a\"><img src=\"http://localhost/p.gif\">&amp;.txt";
    TMsgForm* form = Offer(name, "<1B>");
    ASSERT_NE(form, nullptr);
    // Both the name and the size text appear as literal text.
    EXPECT_TRUE(form->ChMemo->PlainText().contains(QStringLiteral("Incoming file transfer. File ") +
                                                   QString::fromStdString(name) +
                                                   QStringLiteral(" (<1B>).")));
    QString save;
    for (int i = 0; i < form->ChMemo->LineCount(); ++i) {
        const QTextDocument* doc = form->ChMemo->LineDocument(i);
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                // A picture fragment would mean that the name had been read as markup.
                EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
                if (it.fragment().charFormat().anchorHref().startsWith(QLatin1String("SAVEFILE")))
                    save = it.fragment().charFormat().anchorHref();
            }
        }
    }
    // The link holds the raw name, with nothing escaped.
    EXPECT_EQ(save, QStringLiteral("SAVEFILE#bob@") + QString::fromStdString(name));

    // The link of the line as shown takes the offer and withdraws its line.
    dialogs.fileAnswers << Path(QStringLiteral("Received Files/a.txt"));
    emit form->ChMemo->anchorClicked(QUrl(save));
    ASSERT_EQ(TakeSentAs<cmd::RPrivFile>().size(), 1u);
    EXPECT_FALSE(HasLineWith(*form, "SAVEFILE#"));
}

TEST_F(FileTransferWindowTest, ZeroByteFileCompletes) {
    TMsgForm* form = Offer("empty.txt", "0B");
    ASSERT_NE(form, nullptr);
    dialogs.fileAnswers << Path(QStringLiteral("Received Files/empty.txt"));
    // LinkClicked takes the link text directly, as a click in the view would hand it over.
    form->LinkClicked("SAVEFILE#bob@empty.txt");
    // A peer sends an empty file.
    QSignalSpy sent(&SendAsPeer(std::string(), "empty.txt", Listening(form)), &TSFileClient::Send);
    ASSERT_TRUE(sent.wait(10000));
    ASSERT_TRUE(WaitUntil([&] { return HasLineWith(*form, "File transfered sucessfully."); }));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("Received Files/empty.txt"))));
    // The file is created even though no byte arrives.
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("Received Files/empty.txt"))).size(), 0);
}

TEST_F(FileTransferWindowTest, ACutTransferLeavesNoFileAndSaysAborted) {
    TMsgForm* form = Offer("big.bin", "97.66kB");
    ASSERT_NE(form, nullptr);
    dialogs.fileAnswers << Path(QStringLiteral("Received Files/big.bin"));
    form->LinkClicked("SAVEFILE#bob@big.bin");

    // A raw socket plays the peer, so the transfer can be cut partway through.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, Listening(form));
    ASSERT_TRUE(raw.waitForConnected(5000));
    // The three frames announce 100000 bytes under an empty sender name.
    raw.write(QByteArray::fromStdString(BuildBeginFrame() + BuildFromFrame("") +
                                        BuildFileFrame("big.bin", 100000)));
    // Data is sent only after the client answers the frames.
    ASSERT_TRUE(WaitUntil([&] { return raw.bytesAvailable() > 0; }));  // SRReady
    // Only 40000 of the 100000 bytes are sent before the connection is cut.
    raw.write(QByteArray::fromStdString(Pattern(40000)));
    ASSERT_TRUE(WaitUntil([&] { return form->Progress->value() > 0; }));
    raw.abort();

    ASSERT_TRUE(WaitUntil([&] { return HasLineWith(*form, "File transfer aborted."); }));
    EXPECT_FALSE(HasLineWith(*form, "SAVEFILE#"));
    // The partial file is removed: the folder holds no file at all.
    EXPECT_TRUE(QDir(Path(QStringLiteral("Received Files"))).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(form->Progress->isVisible());
    // The status line is cleared as well.
    EXPECT_TRUE(form->StatusText().isEmpty());
}

TEST_F(FileTransferWindowTest, RefusingAnswersNoForThatOfferAndRemovesItsLine) {
    TMsgForm* form = Offer("x.bin");
    ASSERT_NE(form, nullptr);
    // The second offer's name starts with the first's; the checks end in a quote, so "x.bin" does
    // not match "x.bin.bak".
    Offer("x.bin.bak");
    form->LinkClicked("CANCELFILE#bob@x.bin");
    const std::vector<cmd::RPrivFile> answers = TakeSentAs<cmd::RPrivFile>();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, "NO");
    EXPECT_EQ(answers[0].peer, "bob");
    EXPECT_EQ(answers[0].fileName, "x.bin");
    EXPECT_FALSE(HasLineWith(*form, "CANCELFILE#bob@x.bin\""));
    EXPECT_TRUE(HasLineWith(*form, "CANCELFILE#bob@x.bin.bak\""));
    // Refusing an offer opens no port.
    EXPECT_TRUE(form->Transfer()->ListeningPorts().empty());

    // A cancelled save dialog leaves the offer and sends nothing.
    form = Offer("y.bin");
    // No dialog answer is queued, so the save dialog comes back cancelled.
    form->LinkClicked("SAVEFILE#bob@y.bin");
    EXPECT_TRUE(TakeSentAs<cmd::RPrivFile>().empty());
    EXPECT_TRUE(HasLineWith(*form, "SAVEFILE#bob@y.bin"));
}

TEST_F(FileTransferWindowTest, AFilePortInUseMovesTheOfferToTheNextFreePort) {
    QTcpServer squatter;
    // A test program running at the same time may already hold it: a squatter all the same.
    (void)squatter.listen(QHostAddress::Any, filePort);
    TMsgForm* form = Offer("x.bin");
    ASSERT_NE(form, nullptr);
    dialogs.fileAnswers << Path(QStringLiteral("Received Files/x.bin"));
    form->LinkClicked("SAVEFILE#bob@x.bin");
    const std::vector<cmd::RPrivFile> answers = TakeSentAs<cmd::RPrivFile>();
    ASSERT_EQ(answers.size(), 1u);
    const quint16 port = static_cast<quint16>(SafeStrToInt(answers[0].port));
    // The answer names a higher port, and that port is the only one listening.
    EXPECT_GT(port, filePort);
    EXPECT_EQ(form->Transfer()->ListeningPorts(), std::vector<quint16>{port});

    QSignalSpy sent(&SendAsPeer("abc", "x.bin", port), &TSFileClient::Send);
    ASSERT_TRUE(sent.wait(10000));
    ASSERT_TRUE(WaitUntil([&] { return HasLineWith(*form, "File transfered sucessfully."); }));
    EXPECT_EQ(ReadFile(QStringLiteral("Received Files/x.bin")), "abc");
}

TEST_F(FileTransferWindowTest, AnAcceptedOfferTakesOnlyTheFileItNamed) {
    TMsgForm* form = Offer("a.txt", "3B");
    ASSERT_NE(form, nullptr);
    dialogs.fileAnswers << Path(QStringLiteral("Received Files/a.txt"));
    form->LinkClicked("SAVEFILE#bob@a.txt");
    // The peer names b.txt on the port opened for a.txt; the client refuses it, and the peer sees
    // a socket error.
    QSignalSpy failed(&SendAsPeer("bbb", "b.txt", Listening(form)), &TSFileClient::TCPError);
    ASSERT_TRUE(failed.wait(10000));
    ASSERT_TRUE(WaitUntil([&] { return HasLineWith(*form, "File transfer aborted."); }));
    // Nothing is saved under the chosen name, and the port is closed.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Received Files/a.txt"))));
    EXPECT_TRUE(form->Transfer()->ListeningPorts().empty());
}

TEST_F(FileTransferWindowTest, OwnOfferIsAnnouncedAndSentOnceAccepted) {
    ServerSays(cmd::Encode(cmd::PrivMsgToClient{"bob", "hi", "msg1", "7"}));
    TMsgForm* form = FindMsgFormByPeer(*dm, "bob");
    ASSERT_NE(form, nullptr);
    form->Transfer()->HeaderPauseMs = form->Transfer()->AckPauseMs = 0;
    // 1025 bytes are announced as "1.00kB": 1025 / 1024 = 1.0009, shown to two decimals.
    const std::string data = Pattern(1025);
    WriteFile(QStringLiteral("out/report.dat"), data);
    dialogs.fileAnswers << Path(QStringLiteral("out/report.dat"));
    TakeSent();
    form->FileButClick();
    const std::vector<cmd::PrivFile> offers = TakeSentAs<cmd::PrivFile>();
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].peer, "bob");
    // The offer carries the own nickname as sender and the file's base name only.
    EXPECT_EQ(offers[0].sender, "alice");
    EXPECT_EQ(offers[0].fileName, "report.dat");
    EXPECT_EQ(offers[0].size, "1.00kB");
    EXPECT_TRUE(HasLineWith(*form, "Attempt to transfer file report.dat (1.00kB)"));

    TSFileServer receiver;
    // Port 0 lets the system choose; ListeningPort gives the real port.
    ASSERT_TRUE(receiver.SetPort(0));
    QSignalSpy got(&receiver, &TSFileServer::GetFile);
    // The answers here have the shorter form of a server that does not pass the file name
    // on; they are spelt out so that the missing field stays missing.
    ServerSays(BuildCommand("RPrivFile",
                            {"bob", "OK", "127.0.0.1", std::to_string(receiver.ListeningPort())}));
    // The status changes as soon as the answer is read; the connection follows in the event loop.
    EXPECT_EQ(form->StatusText(), QStringLiteral("File transfer established. Connecting... "));
    ASSERT_TRUE(got.wait(10000));
    // GetFile hands over the received bytes and the file name.
    EXPECT_EQ(got[0][0].toByteArray().toStdString(), data);
    EXPECT_EQ(got[0][1].toString(), QStringLiteral("report.dat"));
    ASSERT_TRUE(WaitUntil([&] { return HasLineWith(*form, "File transfered sucessfully."); }));

    // A refusal of a later offer is shown in the view and the status line.
    ServerSays(BuildCommand("RPrivFile", {"bob", "NO", "", ""}));
    EXPECT_TRUE(HasLineWith(*form, "File transfer canseled by user."));
    EXPECT_EQ(form->StatusText(), QStringLiteral("File transfer canseled by user."));
}

TEST_F(FileTransferWindowTest, AnOfferedNameLosesTheLettersAFieldCannotCarry) {
    // Code page 0, the page the logon tests mark as windows-1252.
    dm->Settings.Font.charset = 0;
    ServerSays(cmd::Encode(cmd::PrivMsgToClient{"bob", "hi", "msg1", "7"}));
    TMsgForm* form = FindMsgFormByPeer(*dm, "bob");
    ASSERT_NE(form, nullptr);
    form->Transfer()->HeaderPauseMs = form->Transfer()->AckPauseMs = 0;
    // ž is one byte of the page, © is 0xA9 and š is 0x9A.
    const QString file = QString::fromUtf8("out/\xC5\xBE\xC2\xA9\xC5\xA1.txt");
    WriteFile(file, "abc");
    dialogs.fileAnswers << Path(file);
    TakeSent();
    form->FileButClick();
    const std::vector<cmd::PrivFile> offers = TakeSentAs<cmd::PrivFile>();
    ASSERT_EQ(offers.size(), 1u);
    // The two letters the field cannot carry become underscores, and the first keeps its single
    // byte.
    EXPECT_EQ(offers[0].fileName, "\x9E__.txt");
    EXPECT_TRUE(HasLineWith(*form, "Attempt to transfer file \x9E__.txt (3B)"));

    // The File frame carries the name of the offer.
    PeerReceiver receiver;
    ServerSays(cmd::Encode(cmd::RPrivFileToClient{"bob", "OK", "127.0.0.1",
                                                  std::to_string(receiver.Port()), "\x9E__.txt"}));
    ASSERT_TRUE(
        WaitUntil([&] { return receiver.receiver.CurrentMode() == TransferReceiver::Mode::Done; }));
    EXPECT_EQ(receiver.receiver.FileName(), "\x9E__.txt");
    EXPECT_EQ(receiver.receiver.Data(), "abc");
}

TEST_F(FileTransferWindowTest, TwoOwnOffersToOnePeerEachGoUnderItsOwnName) {
    TMsgForm* form = WindowOf("bob");
    ASSERT_NE(form, nullptr);
    OfferOwn(form, QStringLiteral("a.txt"), "first file");
    OfferOwn(form, QStringLiteral("b.txt"), "the second file");
    // Both offers stay open, in the order they were made.
    EXPECT_EQ(form->Transfer()->OpenOffers(), (std::vector<std::string>{"a.txt", "b.txt"}));

    // bob takes the second offer first, then the first.
    PeerReceiver first, second;
    // bob accepts b.txt first, on the second receiver's port.
    ServerSays(cmd::Encode(
        cmd::RPrivFileToClient{"bob", "OK", "127.0.0.1", std::to_string(second.Port()), "b.txt"}));
    ServerSays(cmd::Encode(
        cmd::RPrivFileToClient{"bob", "OK", "127.0.0.1", std::to_string(first.Port()), "a.txt"}));
    const auto done = [](const PeerReceiver& r) {
        return r.receiver.CurrentMode() == TransferReceiver::Mode::Done;
    };
    // Each file must reach the receiver that accepted it, so offers are matched by name, not by
    // order.
    ASSERT_TRUE(WaitUntil([&] { return done(first) && done(second); }));
    EXPECT_EQ(first.receiver.FileName(), "a.txt");
    EXPECT_EQ(first.receiver.Data(), "first file");
    EXPECT_EQ(second.receiver.FileName(), "b.txt");
    EXPECT_EQ(second.receiver.Data(), "the second file");
    // Answered offers are no longer open.
    EXPECT_TRUE(form->Transfer()->OpenOffers().empty());
}

TEST_F(FileTransferWindowTest, TwoAcceptedOffersOfOnePeerArriveEachUnderItsOwnName) {
    TMsgForm* form = Offer("a.txt", "1B");
    ASSERT_NE(form, nullptr);
    Offer("b.txt", "1B");
    // The second offer is taken first; both wait, each on its own port.
    dialogs.fileAnswers << Path(QStringLiteral("Received Files/second.txt"))
                        << Path(QStringLiteral("Received Files/first.txt"));
    // The clicks take the dialog answers in order: b.txt gets second.txt, and a.txt gets
    // first.txt.
    form->LinkClicked("SAVEFILE#bob@b.txt");
    form->LinkClicked("SAVEFILE#bob@a.txt");
    const std::vector<cmd::RPrivFile> answers = TakeSentAs<cmd::RPrivFile>();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].fileName, "b.txt");
    EXPECT_EQ(answers[1].fileName, "a.txt");
    // Each accepted offer listens on a port of its own.
    EXPECT_NE(answers[0].port, answers[1].port);

    const auto port = [](const cmd::RPrivFile& a) {
        return static_cast<quint16>(SafeStrToInt(a.port));
    };
    // a.txt goes to the port of the second answer and b.txt to the first, each under its offered
    // name.
    QSignalSpy sentA(&SendAsPeer(Pattern(70000), "a.txt", port(answers[1])), &TSFileClient::Send);
    QSignalSpy sentB(&SendAsPeer("bbb", "b.txt", port(answers[0])), &TSFileClient::Send);
    ASSERT_TRUE(WaitUntil([&] { return sentA.size() == 1 && sentB.size() == 1; }));
    // Both files must be saved under the names chosen for their offers.
    ASSERT_TRUE(WaitUntil([&] {
        return QFile::exists(Path(QStringLiteral("Received Files/first.txt"))) &&
               QFile::exists(Path(QStringLiteral("Received Files/second.txt")));
    }));
    EXPECT_EQ(ReadFile(QStringLiteral("Received Files/first.txt")), Pattern(70000));
    EXPECT_EQ(ReadFile(QStringLiteral("Received Files/second.txt")), "bbb");
}

TEST_F(FileTransferWindowTest, TwoPeersSendToOneUserAtOnce) {
    // Two peers make two windows, each with its own offer.
    TMsgForm* bob = Offer("from-bob.bin", "1B", "bob");
    TMsgForm* carol = Offer("from-carol.bin", "1B", "carol");
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(carol, nullptr);
    dialogs.fileAnswers << Path(QStringLiteral("Received Files/bob.bin"))
                        << Path(QStringLiteral("Received Files/carol.bin"));
    bob->LinkClicked("SAVEFILE#bob@from-bob.bin");
    carol->LinkClicked("SAVEFILE#carol@from-carol.bin");
    const std::vector<cmd::RPrivFile> answers = TakeSentAs<cmd::RPrivFile>();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].peer, "bob");
    EXPECT_EQ(answers[1].peer, "carol");
    // The two transfers wait on different ports.
    EXPECT_NE(answers[0].port, answers[1].port);

    const auto port = [](const cmd::RPrivFile& a) {
        return static_cast<quint16>(SafeStrToInt(a.port));
    };
    QSignalSpy sentBob(&SendAsPeer(Pattern(100000), "from-bob.bin", port(answers[0])),
                       &TSFileClient::Send);
    QSignalSpy sentCarol(&SendAsPeer(Pattern(50000), "from-carol.bin", port(answers[1])),
                         &TSFileClient::Send);
    // Both senders have finished sending.
    ASSERT_TRUE(WaitUntil([&] { return sentBob.size() == 1 && sentCarol.size() == 1; }));
    ASSERT_TRUE(WaitUntil([&] {
        return HasLineWith(*bob, "File transfered sucessfully.") &&
               HasLineWith(*carol, "File transfered sucessfully.");
    }));
    // Each file holds only its own sender's bytes: 100000 from bob and 50000 from carol.
    EXPECT_EQ(ReadFile(QStringLiteral("Received Files/bob.bin")), Pattern(100000));
    EXPECT_EQ(ReadFile(QStringLiteral("Received Files/carol.bin")), Pattern(50000));
}

}  // namespace
}  // namespace tarnix::test
