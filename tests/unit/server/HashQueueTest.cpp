// SPDX-License-Identifier: MIT
// Password hashing in turns per address: a storm from one address cannot starve another's
// logon, and a job nobody waits for any more is skipped.
#include <gtest/gtest.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "server/HashQueue.h"

namespace tarnix::server {
namespace {

class HashQueueTest : public ::testing::Test {
protected:
    // Queues a job that notes its name when it runs (on the pool) and when it is done
    // (on the event loop). Jobs are all queued before the loop runs, as a storm of logons
    // arriving together would be.
    void Submit(HashQueue& queue, const std::string& address, const std::string& name,
                bool wanted = true) {
        ++submitted_;
        queue.Submit(
            address,
            [this, name] {
                std::lock_guard lock(mutex_);
                ran_.push_back(name);
            },
            [this, name] { done_.push_back(name); }, [wanted] { return wanted; });
    }
    // Runs the event loop until every job is done.
    void RunAll() {
        auto guard = asio::make_work_guard(io_);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (done_.size() < submitted_ && std::chrono::steady_clock::now() < end)
            io_.run_for(std::chrono::milliseconds(10));
        ASSERT_EQ(done_.size(), submitted_);
    }

    asio::io_context io_;
    std::mutex mutex_;
    std::vector<std::string> ran_, done_;
    std::size_t submitted_ = 0;
};

TEST_F(HashQueueTest, AddressesTakeTurnsSoAStormDoesNotStarveAnotherLogon) {
    asio::thread_pool pool(1);
    HashQueue queue(io_.get_executor(), &pool, 1);
    for (int i = 1; i <= 6; ++i) Submit(queue, "127.0.0.2", "storm" + std::to_string(i));
    Submit(queue, "127.0.0.3", "other1");
    Submit(queue, "127.0.0.3", "other2");
    Submit(queue, "127.0.0.1", "user");
    RunAll();
    // storm1 started at once; then each address in the order it began to wait, one job
    // per turn. The user's logon is fourth, not tenth.
    const std::vector<std::string> expected = {"storm1", "storm2", "other1", "user",  "storm3",
                                               "other2", "storm4", "storm5", "storm6"};
    EXPECT_EQ(ran_, expected);
    EXPECT_EQ(done_, expected);
    EXPECT_EQ(queue.Waiting(), 0u);
}

TEST_F(HashQueueTest, AJobNobodyWaitsForIsSkippedButStillDone) {
    asio::thread_pool pool(1);
    HashQueue queue(io_.get_executor(), &pool, 1);
    Submit(queue, "127.0.0.2", "first");
    Submit(queue, "127.0.0.2", "closed", false);
    Submit(queue, "127.0.0.2", "last");
    RunAll();
    EXPECT_EQ(ran_, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(done_, (std::vector<std::string>{"first", "closed", "last"}));
}

TEST_F(HashQueueTest, WithoutAPoolTheWorkRunsAtOnce) {
    HashQueue queue(io_.get_executor(), nullptr, 1);
    Submit(queue, "127.0.0.2", "now");
    Submit(queue, "127.0.0.2", "skipped", false);
    EXPECT_EQ(ran_, std::vector<std::string>{"now"});
    EXPECT_EQ(done_, (std::vector<std::string>{"now", "skipped"}));
}

}  // namespace
}  // namespace tarnix::server
