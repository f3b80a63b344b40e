// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "client/StartupFiles.h"
#include "support/MemoryMediaConnection.h"
#include "support/WaitUntil.h"
#include "voice/MediaConnection.h"

namespace tarnix {
namespace {

using test::WaitUntil;

// What a connection told its owner, in order.
struct Seen {
    // Each handler appends to events as the signal fires, so the vector keeps the order in which
    // the connection reported Connected, Payload and Closed.
    explicit Seen(MediaConnection& c) {
        QObject::connect(&c, &MediaConnection::Connected,
                         [this] { events.push_back("connected"); });
        QObject::connect(&c, &MediaConnection::Closed, [this] { events.push_back("closed"); });
        QObject::connect(&c, &MediaConnection::Payload,
                         [this](const std::string& p) { events.push_back("payload " + p); });
    }
    std::vector<std::string> events;
};

// A relay on a loopback port that keeps its one accepted connection.
class LocalRelay {
public:
    LocalRelay() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // Only the latest accepted socket is kept; a second connection would replace and
            // delete the first. peer_ is declared after server_, so it is destroyed first.
            peer_.reset(server_.nextPendingConnection());
            QObject::connect(peer_.get(), &QIODevice::readyRead,
                             [this] { received += peer_->readAll().toStdString(); });
            QObject::connect(peer_.get(), &QAbstractSocket::disconnected,
                             [this] { peerClosed = true; });
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    // Null until the server has accepted a connection, which is why the tests wait on it together
    // with IsConnected.
    QTcpSocket* Peer() { return peer_.get(); }
    // Needs an accepted peer. flush pushes the bytes out now, so each Send can reach the client as
    // its own read.
    void Send(const std::string& bytes) {
        peer_->write(bytes.data(), static_cast<qint64>(bytes.size()));
        peer_->flush();
    }

    std::string received;
    bool peerClosed = false;

private:
    QTcpServer server_;
    std::unique_ptr<QTcpSocket> peer_;
};

TEST(TcpMediaConnectionTest, HandshakePacketsBothWaysAndThePeersClose) {
    LocalRelay relay;
    TcpMediaConnection conn(kMaxVoicePayload);
    Seen seen(conn);
    // Writes are refused before Open and before the connection is made.
    EXPECT_FALSE(conn.Write("early"));
    conn.Open(QStringLiteral("127.0.0.1"), relay.Port());
    // Active turns true as soon as Open starts, before the connection is made; IsConnected waits
    // for the handshake.
    EXPECT_TRUE(conn.Active());
    ASSERT_TRUE(WaitUntil([&] { return conn.IsConnected() && relay.Peer(); }));
    EXPECT_EQ(seen.events, std::vector<std::string>{"connected"});

    const std::string hello = EncodeMediaHandshake("ABCDEFG", {"Lobby", "7", "alice"});
    ASSERT_TRUE(conn.Write(hello));
    // The handshake is written with no extra framing, while later packets go through MediaPacket;
    // the relay must see both in that order.
    ASSERT_TRUE(conn.Write(MediaPacket("\x01\x01\x30")));
    const std::string expected = hello + MediaPacket("\x01\x01\x30");
    ASSERT_TRUE(WaitUntil([&] { return relay.received.size() >= expected.size(); }));
    EXPECT_EQ(relay.received, expected);

    // Packets cut anyhow; what comes before the relay closes is delivered before Closed.
    relay.Send("000");
    // Together the reads form 0000003abc 0000002de 0000001f: a seven-digit length, then that many
    // bytes. The first read holds only part of a header, and this read ends midway through the
    // third packet.
    relay.Send("0003abc0000002de0000001");
    relay.Send("f");
    relay.Peer()->disconnectFromHost();
    // Closed comes only after every payload read before the disconnect, and after it Active is
    // false.
    ASSERT_TRUE(WaitUntil([&] { return !conn.Active(); }));
    EXPECT_EQ(seen.events, (std::vector<std::string>{"connected", "payload abc", "payload de",
                                                     "payload f", "closed"}));
    EXPECT_FALSE(conn.Write(MediaPacket("x")));
}

TEST(TcpMediaConnectionTest, CloseLetsPendingWritesGoOutFirst) {
    LocalRelay relay;
    TcpMediaConnection conn(kMaxVoicePayload);
    Seen seen(conn);
    conn.Open(QStringLiteral("127.0.0.1"), relay.Port());
    ASSERT_TRUE(WaitUntil([&] { return conn.IsConnected() && relay.Peer(); }));
    std::string sent;
    for (int i = 0; i < 64; ++i) {
        // 64 packets of 60000 bytes are about 3.8 MB. That is more than the socket takes at once,
        // so much of it is still pending when Close is called.
        const std::string packet = MediaPacket(std::string(60000, static_cast<char>('a' + i % 26)));
        ASSERT_TRUE(conn.Write(packet));
        sent += packet;
    }
    conn.Close();
    // Close clears IsConnected and refuses new writes at once, but Active stays true until the
    // pending bytes have gone out.
    EXPECT_FALSE(conn.IsConnected());
    EXPECT_FALSE(conn.Write(MediaPacket("late")));
    ASSERT_TRUE(WaitUntil([&] { return relay.peerClosed && !conn.Active(); }));
    EXPECT_EQ(relay.received.size(), sent.size());
    EXPECT_TRUE(relay.received == sent);
    // A local Close still reports Closed, never a second Connected.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"connected", "closed"}));
}

TEST(TcpMediaConnectionTest, AFailedConnectEndsWithoutConnecting) {
    quint16 port = 0;
    {
        // The listener is destroyed when this block ends, so the port is free and nothing answers
        // there.
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        port = gone.serverPort();
    }
    TcpMediaConnection conn(kMaxVoicePayload);
    Seen seen(conn);
    conn.Open(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(WaitUntil([&] { return !conn.Active(); }));
    // A refused connect ends with Closed alone, with no Connected first.
    EXPECT_EQ(seen.events, std::vector<std::string>{"closed"});
    // It can be opened again.
    LocalRelay relay;
    conn.Open(QStringLiteral("127.0.0.1"), relay.Port());
    ASSERT_TRUE(WaitUntil([&] { return conn.IsConnected(); }));
}

TEST(MemoryMediaConnectionTest, ASlotsNestedLoopKeepsTheOrder) {
    MemoryMediaConnection conn;
    std::vector<std::string> got;
    int depth = 0, deepest = 0;
    QObject::connect(&conn, &MediaConnection::Payload, [&](const std::string& p) {
        ++depth;
        deepest = std::max(deepest, depth);
        got.push_back(p);
        // A box opened here: more bytes arrive and the nested loop runs their pass.
        if (p == "a") conn.Deliver(MediaPacket("c"));
        --depth;
    });
    conn.Open(QStringLiteral("relay"), 5556);
    conn.FinishConnect();
    conn.Deliver(MediaPacket("a") + MediaPacket("b"));
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
    // A broken header drops the rest of its read; the next read starts afresh.
    conn.Deliver("00x0001z" + MediaPacket("lost"));
    conn.Deliver(MediaPacket("d"));
    EXPECT_EQ(got.back(), "d");
    EXPECT_EQ(conn.BadHeaders(), 1);
    // Over the voice cap.
    conn.Deliver("0065282");
    EXPECT_EQ(conn.BadHeaders(), 2);
}

TEST(MemoryMediaConnectionTest, CloseWaitsForPendingWritesAndDeliversNothingMore) {
    MemoryMediaConnection conn;
    Seen seen(conn);
    conn.Open(QStringLiteral("relay"), 5556);
    EXPECT_FALSE(conn.Write("not yet"));
    conn.FinishConnect();
    // Held writes stay pending until FlushWrites, which lets Close run while writes are still
    // pending.
    conn.HoldWrites(true);
    ASSERT_TRUE(conn.Write("one"));
    ASSERT_TRUE(conn.Write("two"));
    conn.Close();
    // Close waits for the held writes, so the connection stays Active.
    EXPECT_TRUE(conn.Active());
    EXPECT_FALSE(conn.Write("three"));
    // Bytes that arrive after Close raise no Payload.
    conn.Deliver(MediaPacket("after close"));
    conn.FlushWrites();
    EXPECT_EQ(conn.written, (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(conn.Active());
    EXPECT_EQ(seen.events, (std::vector<std::string>{"connected", "closed"}));
}

TEST(MediaAccessCodeSettingTest, FromTheProtocolSettingsFileElseTheDefault) {
    QTemporaryDir dir;
    const QString programDir = dir.path() + QStringLiteral("/");
    // With no envelope.ini, the default is used.
    EXPECT_EQ(ReadMediaAccessCode(programDir), DefaultMediaAccessCode());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Data")));
    const auto write = [&](const char* text) {
        QFile f(programDir + QStringLiteral("Data/envelope.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write("[envelope]\nheader_addend=70\n[media]\naccess_code=Qz-1234\n");
    EXPECT_EQ(ReadMediaAccessCode(programDir), "Qz-1234");
    for (const char* bad : {"[media]\naccess_code=eight888\n", "[media]\naccess_code=short\n",
                            "[envelope]\nheader_addend=70\n"}) {
        write(bad);
        EXPECT_EQ(ReadMediaAccessCode(programDir), DefaultMediaAccessCode()) << bad;
    }
}

}  // namespace
}  // namespace tarnix
