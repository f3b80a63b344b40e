// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "client/ComClient.h"
#include "support/WaitUntil.h"

namespace tarnix::test {
namespace {

// Tests TComClient against a local QTcpServer peer. The fixture connects, records each signal as a
// text event and each delivered body in order, and Send waits until the client has drained its
// socket, so checks run only after handling. Frame builds the wire form the client splits on: a
// marker byte, seven zero-padded decimal digits of body length, then the body, so "hello" becomes
// the marker, "0000005" and "hello", 13 bytes in all.
std::string Frame(const std::string& body) {
    char digits[8];
    // %07zu writes seven digits for any body under ten million bytes; the eighth byte holds
    // snprintf's terminating zero, which the concatenation does not copy.
    std::snprintf(digits, sizeof digits, "%07zu", body.size());
    return std::string("\xB1") + digits + body;
}

class ComClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        // The handlers are connected before the first connect, so events from that first
        // connection are recorded too.
        QObject::connect(&client, &ServerConnection::Read, [this](const std::string& body) {
            bodies.push_back(body);
            events.push_back("read " + body);
        });
        QObject::connect(&client, &ServerConnection::Lookup,
                         [this] { events.push_back("lookup"); });
        QObject::connect(&client, &ServerConnection::Connecting,
                         [this] { events.push_back("connecting"); });
        QObject::connect(&client, &ServerConnection::Connected,
                         [this] { events.push_back("connect"); });
        QObject::connect(&client, &ServerConnection::Disconnected,
                         [this] { events.push_back("disconnect"); });
        Connect();
    }
    void Connect() {
        client.SetHost(QStringLiteral("127.0.0.1"));
        client.SetPort(server.serverPort());
        QSignalSpy connected(&client, &ServerConnection::Connected);
        client.SetActive(true);
        // The peer socket accepted here is the one the tests write from and close.
        ASSERT_TRUE(server.waitForNewConnection(5000));
        peer.reset(server.nextPendingConnection());
        // Connected may already have fired while the server side was being accepted, so a nonzero
        // count passes without waiting.
        ASSERT_TRUE(connected.count() > 0 || connected.wait(5000));
    }
    // Writes bytes from the server and waits until the client has read and handled them.
    void Send(const std::string& bytes) {
        QSignalSpy arrived(client.Socket(), &QIODevice::readyRead);
        peer->write(bytes.data(), static_cast<qint64>(bytes.size()));
        peer->flush();
        // readyRead may already have fired before wait is reached, so a nonzero count is accepted.
        ASSERT_TRUE(arrived.count() > 0 || arrived.wait(5000));
        // The read pass runs from the event loop, after readyRead.
        ASSERT_TRUE(WaitUntil([this] { return client.Socket()->bytesAvailable() == 0; }));
    }

    QTcpServer server;
    TComClient client;
    std::unique_ptr<QTcpSocket> peer;
    std::vector<std::string> bodies;
    std::vector<std::string> events;
};

TEST_F(ComClientTest, EventsComeInOrderAndTheFlagFollowsTheConnection) {
    ASSERT_FALSE(events.empty());
    // After SetUp the last recorded event must be the connect, whatever lookup and connecting
    // events came before it.
    EXPECT_EQ(events.back(), "connect");
    EXPECT_TRUE(client.Active());
    QSignalSpy received(peer.get(), &QIODevice::readyRead);
    EXPECT_TRUE(client.Write(Frame("hello")));
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(peer->readAll().toStdString(), Frame("hello"));

    QSignalSpy gone(&client, &ServerConnection::Disconnected);
    peer->disconnectFromHost();
    ASSERT_TRUE(gone.wait(5000));
    EXPECT_FALSE(client.Active());
    // Once the peer has closed, Write reports false.
    EXPECT_FALSE(client.Write(Frame("late")));
}

TEST_F(ComClientTest, FrameSplitAcrossManyReadsIsDeliveredOnceComplete) {
    const std::string frame = Frame("0123456789abcdef");
    // The 24-byte frame arrives as 3, 5, 4 and 6 bytes: the header is complete after byte 8 and
    // only 10 of 16 body bytes have come by byte 18, so nothing is delivered yet.
    Send(frame.substr(0, 3));
    Send(frame.substr(3, 5));
    Send(frame.substr(8, 4));
    Send(frame.substr(12, 6));
    EXPECT_TRUE(bodies.empty());
    Send(frame.substr(18));
    EXPECT_EQ(bodies, std::vector<std::string>{"0123456789abcdef"});
}

TEST_F(ComClientTest, OneReadWithTwoFramesAndAPartialHeader) {
    const std::string third = Frame("three");
    // The four leading bytes of the third frame are its marker and three of its seven length
    // digits, which the client must keep for the next read.
    Send(Frame("one") + Frame("two") + third.substr(0, 4));
    EXPECT_EQ(bodies, (std::vector<std::string>{"one", "two"}));
    Send(third.substr(4));
    EXPECT_EQ(bodies, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(ComClientTest, ZeroLengthHeaderDropsTheRestOfThatRead) {
    // A full frame follows the zero-length header in the same read and is not delivered, yet the
    // next write is read normally.
    Send(std::string("\xB1") + "0000000" + Frame("lost"));
    EXPECT_TRUE(bodies.empty());
    Send(Frame("next"));
    EXPECT_EQ(bodies, std::vector<std::string>{"next"});
}

TEST_F(ComClientTest, CloseInTheMiddleOfABodyLosesItAndTheNextConnectionStartsClean) {
    // The 18-byte frame is cut at 12: the full header plus 4 of its 10 body bytes.
    Send(Frame("0123456789").substr(0, 12));
    QSignalSpy gone(&client, &ServerConnection::Disconnected);
    peer->disconnectFromHost();
    ASSERT_TRUE(gone.wait(5000));
    EXPECT_TRUE(bodies.empty());

    // The new connection must not begin with the 4 leftover body bytes, or "fresh" would be read
    // wrongly.
    Connect();
    Send(Frame("fresh"));
    EXPECT_EQ(bodies, std::vector<std::string>{"fresh"});
}

TEST_F(ComClientTest, FramesSentJustBeforeTheServerClosesComeBeforeTheDisconnect) {
    // A CloseUser followed by the close: the text must still reach its handler.
    events.clear();
    QSignalSpy gone(&client, &ServerConnection::Disconnected);
    // The write and the close are issued without waiting between them, so both can reach the
    // client together.
    peer->write(QByteArray::fromStdString(Frame("bye")));
    peer->disconnectFromHost();
    ASSERT_TRUE(gone.wait(5000));
    EXPECT_EQ(events, (std::vector<std::string>{"read bye", "disconnect"}));
}

TEST_F(ComClientTest, AHandlerRunningANestedLoopStillGetsTheFramesThatFollow) {
    // The handler of "box" runs a nested event loop, as a modal box does, and the server
    // writes more while it runs. Qt raises no second readyRead inside the first one's slot;
    // the frames must be handled inside the nested loop anyway, in order.
    std::vector<std::string> handledInBox;
    QEventLoop* box = nullptr;
    // This handler is connected after the fixture's, so bodies records each frame before this one
    // runs.
    QObject::connect(&client, &ServerConnection::Read, [&](const std::string& body) {
        if (box) {
            handledInBox.push_back(body);
            if (body == "later") box->quit();
            return;
        }
        if (body != "box") return;
        QEventLoop loop;
        box = &loop;
        // The timer writes "later" about 50 ms into the nested loop, while it is still running.
        QTimer::singleShot(50, peer.get(), [this] {
            peer->write(QByteArray::fromStdString(Frame("later")));
            peer->flush();
        });
        // A 5 s guard ends the loop if "later" never comes, so the test fails instead of hanging.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        box = nullptr;
    });
    // "same read" arrives in the same chunk as "box", so it is handled while the handler for "box"
    // is still inside its nested loop.
    Send(Frame("box") + Frame("same read"));
    EXPECT_EQ(handledInBox, (std::vector<std::string>{"same read", "later"}));
    EXPECT_EQ(bodies, (std::vector<std::string>{"box", "same read", "later"}));
}

TEST(ComClientConnectTest, AConnectThatFailsIsReportedAndCanBeTriedAgain) {
    quint16 port = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    TComClient client;
    client.SetHost(QStringLiteral("127.0.0.1"));
    client.SetPort(port);
    QSignalSpy failed(&client, &ServerConnection::ConnectFailed);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        client.SetActive(true);
        // Each attempt must add exactly one ConnectFailed and leave Active false, showing that a
        // failed client can be started again.
        ASSERT_TRUE(WaitUntil([&] { return failed.count() == attempt; }));
        EXPECT_FALSE(client.Active());
    }
    // Closing by hand is not a failure.
    QTcpServer open;
    ASSERT_TRUE(open.listen(QHostAddress::LocalHost));
    client.SetPort(open.serverPort());
    client.SetActive(true);
    client.SetActive(false);
    // Gives the event loop 50 ms to deliver any late failure signal before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(failed.count(), 2);
}

}  // namespace
}  // namespace tarnix::test
