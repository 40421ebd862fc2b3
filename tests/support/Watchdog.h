#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qv::test {

// Watches a call that must end by a bound of its own: when the caller has
// not finished within the limit, `release` runs (it lets the call go on, as
// a relay that passes its bytes again), so a bound that was lost fails the
// test instead of holding it for ever.
//
//     Watchdog watchdog(bound + slack, [&] { relay.resume(); });
//     call();
//     EXPECT_TRUE(watchdog.finish()) << "the call outlived its bound";
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::function<void()> release)
        : release_(std::move(release)), thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                  expired_ = true;
                  release_();
              }
          }) {}
    ~Watchdog() { finish(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The call ended: true when it did so within the limit.
    bool finish() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return !expired_;
    }

private:
    std::function<void()> release_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool expired_ = false;
    std::thread thread_;
};

} // namespace qv::test
