// SPDX-License-Identifier: MIT
// A read into a DrainingBuffer that came back short leaves the socket to the reactor until
// the next arrival: whatever arrives afterwards, at any moment, is still read.
#include <gtest/gtest.h>

#include <array>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <string>

#include "server/DrainingRead.h"

namespace tarnix::server {
namespace {

using asio::ip::tcp;

class DrainingReadTest : public ::testing::Test {
protected:
    DrainingReadTest() {
        tcp::acceptor acceptor(io_, {asio::ip::address_v4::loopback(), 0});
        peer_.connect(acceptor.local_endpoint());
        acceptor.accept(socket_);
    }

    void StartRead() {
        done_ = false;
        socket_.async_read_some(DrainingBuffer(buffer_.data(), buffer_.size()),
                                [this](const std::error_code& ec, std::size_t n) {
                                    error_ = ec;
                                    read_.append(buffer_.data(), n);
                                    done_ = true;
                                });
    }
    // Runs the loop until the read completes; false when it does not within two seconds.
    bool Finish() {
        io_.restart();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done_ && std::chrono::steady_clock::now() < until)
            io_.run_one_for(std::chrono::milliseconds(50));
        return done_;
    }
    void PeerWrites(const std::string& bytes) { asio::write(peer_, asio::buffer(bytes)); }

    asio::io_context io_;
    tcp::socket socket_{io_}, peer_{io_};
    std::array<char, 64> buffer_{};
    std::string read_;
    std::error_code error_;
    bool done_ = false;
};

TEST_F(DrainingReadTest, WhatArrivesAfterAShortReadIsReadWheneverItComes) {
    PeerWrites("hello");
    StartRead();
    ASSERT_TRUE(Finish());
    EXPECT_EQ(read_, "hello");

    // Nothing there: the read waits instead of failing, and completes on the next arrival.
    StartRead();
    io_.restart();
    io_.poll();
    EXPECT_FALSE(done_);
    PeerWrites(" world");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(read_, "hello world");

    // Bytes that came between a short read and the next read are not missed.
    PeerWrites("!");
    StartRead();
    ASSERT_TRUE(Finish());
    EXPECT_EQ(read_, "hello world!");

    // A read that fills the buffer is followed by one that takes the rest at once.
    const std::string big(100, 'x');
    PeerWrites(big);
    StartRead();
    ASSERT_TRUE(Finish());
    StartRead();
    ASSERT_TRUE(Finish());
    EXPECT_EQ(read_, "hello world!" + big);

    // The end of the stream ends a waiting read.
    StartRead();
    peer_.close();
    ASSERT_TRUE(Finish());
    EXPECT_EQ(error_, asio::error::eof);
}

}  // namespace
}  // namespace tarnix::server
