// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <string>
#include <vector>

#include "client/ComClient.h"

namespace tarnix::test {
namespace {

std::string Frame(const std::string& body) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%07zu", body.size());
    return std::string("\xB1") + digits + body;
}

class ComClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&client, &ServerConnection::Read,
                         [this](const std::string& body) { bodies.push_back(body); });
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
        ASSERT_TRUE(server.waitForNewConnection(5000));
        peer.reset(server.nextPendingConnection());
        ASSERT_TRUE(connected.count() > 0 || connected.wait(5000));
    }
    // Writes bytes from the server and waits until the client has read them.
    void Send(const std::string& bytes) {
        QSignalSpy arrived(client.Socket(), &QIODevice::readyRead);
        peer->write(bytes.data(), static_cast<qint64>(bytes.size()));
        peer->flush();
        ASSERT_TRUE(arrived.wait(5000));
    }

    QTcpServer server;
    TComClient client;
    std::unique_ptr<QTcpSocket> peer;
    std::vector<std::string> bodies;
    std::vector<std::string> events;
};

TEST_F(ComClientTest, EventsComeInOrderAndTheFlagFollowsTheConnection) {
    ASSERT_FALSE(events.empty());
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
    EXPECT_FALSE(client.Write(Frame("late")));
}

TEST_F(ComClientTest, FrameSplitAcrossManyReadsIsDeliveredOnceComplete) {
    const std::string frame = Frame("0123456789abcdef");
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
    Send(Frame("one") + Frame("two") + third.substr(0, 4));
    EXPECT_EQ(bodies, (std::vector<std::string>{"one", "two"}));
    Send(third.substr(4));
    EXPECT_EQ(bodies, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(ComClientTest, ZeroLengthHeaderDropsTheRestOfThatRead) {
    Send(std::string("\xB1") + "0000000" + Frame("lost"));
    EXPECT_TRUE(bodies.empty());
    Send(Frame("next"));
    EXPECT_EQ(bodies, std::vector<std::string>{"next"});
}

TEST_F(ComClientTest, CloseInTheMiddleOfABodyLosesItAndTheNextConnectionStartsClean) {
    Send(Frame("0123456789").substr(0, 12));
    QSignalSpy gone(&client, &ServerConnection::Disconnected);
    peer->disconnectFromHost();
    ASSERT_TRUE(gone.wait(5000));
    EXPECT_TRUE(bodies.empty());

    Connect();
    Send(Frame("fresh"));
    EXPECT_EQ(bodies, std::vector<std::string>{"fresh"});
}

}  // namespace
}  // namespace tarnix::test
