// SPDX-License-Identifier: MIT
#include "server/HashQueue.h"

#include <asio/post.hpp>
#include <memory>

namespace tarnix::server {

// A thread count below 1 becomes one slot. slots_ caps how many jobs run on the pool at once.
HashQueue::HashQueue(asio::any_io_executor executor, asio::thread_pool* pool, int threads)
    : executor_(std::move(executor)), pool_(pool), slots_(threads < 1 ? 1 : threads) {}

void HashQueue::Submit(const std::string& address, std::function<void()> work,
                       std::function<void()> done, std::function<bool()> wanted) {
    // Without a pool, wanted is still consulted, and done runs at once, before Submit returns.
    if (!pool_) {
        if (!wanted || wanted()) work();
        done();
        return;
    }
    std::deque<Job>& queue = jobs_[address];
    // An address joins turns_ only when its queue is new. Pump re-adds it while jobs remain, so
    // each address with waiting jobs appears exactly once in turns_.
    if (queue.empty()) turns_.push_back(address);
    queue.push_back({std::move(work), std::move(done), std::move(wanted)});
    ++waiting_;
    Pump();
}

void HashQueue::Pump() {
    // With one slot, where A queued three jobs and then B one, the run order is A, B, A, A.
    while (running_ < slots_ && !turns_.empty()) {
        const std::string address = std::move(turns_.front());
        turns_.pop_front();
        auto it = jobs_.find(address);
        auto job = std::make_shared<Job>(std::move(it->second.front()));
        it->second.pop_front();
        --waiting_;
        if (it->second.empty())
            jobs_.erase(it);
        else
            turns_.push_back(address);  // its next job waits for the others' turns
        // A skipped job's done runs here, inside Pump, and takes no slot.
        if (job->wanted && !job->wanted()) {
            job->done();
            continue;
        }
        ++running_;
        // Both lambdas share the job through the shared_ptr. running_, done and Pump run back on
        // the executor, so the counters are touched only on that thread. The HashQueue must
        // outlive every posted job, because `this` is captured.
        asio::post(*pool_, [this, job] {
            job->work();
            asio::post(executor_, [this, job] {
                --running_;
                job->done();
                Pump();
            });
        });
    }
}

}  // namespace tarnix::server
