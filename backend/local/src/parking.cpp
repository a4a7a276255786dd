/*
 * Keeps waiting sockets on one thread, which polls them together with a pipe. park() queues a
 * socket under the mutex and writes a byte to the pipe, so that poll returns and run() takes the
 * socket over. It then leaves through its wake callback, ready or timed out, or is closed at
 * shutdown.
 */
#include "parking.hpp"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace brinka {

Parking::Parking() {
    // Non-blocking, so the drain loop in run() ends once the pipe is empty and a writer never
    // stalls on a full one.
    if (::pipe2(signal_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the parking pipe");
    thread_ = std::thread([this] { run(); });
}

Parking::~Parking() {
    stopping_ = true;
    const char c = 0;
    [[maybe_unused]] const auto n = ::write(signal_[1], &c, 1);
    thread_.join();
    // run() closes the sockets it watched; these were parked after its last pickup.
    for (auto& e : incoming_)
        ::close(e.sock);
    ::close(signal_[0]);
    ::close(signal_[1]);
}

void Parking::park(int sock, Clock::time_point deadline, Wake wake) {
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back({sock, deadline, std::move(wake)});
    }
    const char c = 0;
    [[maybe_unused]] const auto n = ::write(signal_[1], &c, 1);
}

void Parking::run() {
    std::vector<Entry> watched;
    std::vector<pollfd> fds;
    while (!stopping_) {
        {
            std::lock_guard lock(mutex_);
            for (auto& e : incoming_)
                watched.push_back(std::move(e));
            incoming_.clear();
        }
        // The pipe takes slot 0, so watched[i] is polled in fds[i + 1].
        fds.assign(1, pollfd{signal_[0], POLLIN, 0});
        auto next = Clock::now() + std::chrono::seconds(60);
        for (const auto& e : watched) {
            fds.push_back(pollfd{e.sock, POLLIN, 0});
            next = std::min(next, e.deadline);
        }
        // The cast drops fractions, so poll gets one millisecond more: 2.7 ms left waits 3, not 2,
        // and does not wake just before the deadline.
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait) + 1));
        char drain[64];
        while (::read(signal_[0], drain, sizeof drain) > 0) {
        }
        const auto now = Clock::now();
        std::vector<Entry> still;
        for (std::size_t i = 0; i < watched.size(); ++i) {
            auto& e = watched[i];
            if (fds[i + 1].revents != 0)
                e.wake(e.sock, true);
            else if (e.deadline <= now)
                e.wake(e.sock, false);
            else
                still.push_back(std::move(e));
        }
        watched = std::move(still);
    }
    for (auto& e : watched)
        ::close(e.sock);
}

} // namespace brinka
