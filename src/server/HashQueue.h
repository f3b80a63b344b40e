// SPDX-License-Identifier: MIT
// Password hashing in turns: jobs wait per address and the hash threads take one job from
// each waiting address in turn, so a storm of logons from one address cannot starve
// another's. Submit and the completions run on the event thread; only the work itself
// runs on the pool.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/thread_pool.hpp>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

namespace tarnix::server {

class HashQueue {
public:
    // pool may be null: work then runs at once on the calling thread.
    HashQueue(asio::any_io_executor executor, asio::thread_pool* pool, int threads);

    // work runs on the pool when the address's turn comes, then done on the executor.
    // A job whose wanted() says no when its turn comes is skipped (done still runs).
    void Submit(const std::string& address, std::function<void()> work, std::function<void()> done,
                std::function<bool()> wanted = {});

    std::size_t Waiting() const { return waiting_; }

private:
    struct Job {
        std::function<void()> work, done;
        std::function<bool()> wanted;
    };
    void Pump();

    asio::any_io_executor executor_;
    asio::thread_pool* pool_;
    int slots_;
    int running_ = 0;
    std::size_t waiting_ = 0;
    std::unordered_map<std::string, std::deque<Job>> jobs_;
    std::deque<std::string> turns_;  // addresses with waiting jobs, whose turn is next
};

}  // namespace tarnix::server
