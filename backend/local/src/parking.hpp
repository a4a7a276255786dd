// Holds connections that wait for their next request, so that an idle or
// silent client costs a file descriptor and not a worker thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brinka {

class Parking {
public:
    using Clock = std::chrono::steady_clock;
    // Called on the parking thread: ready when data (or a hang-up) arrived,
    // not ready when the deadline passed first.
    using Wake = std::function<void(int sock, bool ready)>;

    Parking();
    ~Parking();
    Parking(const Parking&) = delete;
    Parking& operator=(const Parking&) = delete;

    void park(int sock, Clock::time_point deadline, Wake wake);

private:
    struct Entry {
        int sock;
        Clock::time_point deadline;
        Wake wake;
    };
    void run();

    std::mutex mutex_;
    std::vector<Entry> incoming_;
    int signal_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace brinka
