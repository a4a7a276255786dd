/*
 * Serves HTTP connections under limits on size, time and number of requests. A connection with
 * nothing to read is parked without occupying a worker; once bytes arrive, a pool thread runs
 * serve, which feeds requests through a LimitedStream until the connection falls idle, closes or
 * is refused. The stream records a refusal status, and handlers reach the stream through the
 * thread-local t_stream, so the free functions at the end work only on the thread that is serving
 * the request. At each moment a socket belongs to either serve or the parking, and whoever holds
 * it last closes it.
 */
#include "guarded_server.hpp"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brinka {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until the socket is ready or the deadline passes. The remaining time is recomputed on each
// turn, so signals that interrupt poll cannot stretch the wait. Hang-ups and socket errors also
// return true; the following recv or send reports them.
bool wait_for(int sock, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{sock, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

// For other address families the ip becomes empty and the port keeps its value.
void address_of(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

// A socket stream that counts what it hands to the HTTP parser: the head
// (up to its blank line) against its size, line and time limits, the body
// against the budget the request's route allows.
class LimitedStream final : public httplib::Stream {
public:
    LimitedStream(int sock, const ConnectionLimits& limits) : sock_(sock), limits_(limits) {}

    // Resets the per-request counters and deadlines but leaves pos_ and len_ alone: the buffer may
    // already hold the start of the next pipelined request.
    void begin_request() {
        in_head_ = true;
        head_bytes_ = 0;
        head_lines_ = 0;
        tail_ = 0;
        body_bytes_ = 0;
        // No body byte is allowed until set_body_budget runs, so the budget must be set before the
        // body is read.
        body_budget_ = 0;
        refusal_ = 0;
        close_ = false;
        const auto now = Clock::now();
        head_deadline_ = now + limits_.head_timeout;
        request_deadline_ = now + limits_.request_timeout;
    }
    [[nodiscard]] bool has_buffered() const { return pos_ < len_; }
    [[nodiscard]] int refusal() const { return refusal_; }
    [[nodiscard]] bool must_close() const { return refusal_ != 0 || close_; }
    void set_body_budget(std::size_t bytes) { body_budget_ = bytes; }
    void close_after() { close_ = true; }

    bool is_readable() const override {
        // Bytes already in the buffer count as readable, since poll knows only about those still
        // in the kernel.
        return pos_ < len_ || wait_for(sock_, POLLIN, Clock::now() + limits_.io_timeout);
    }
    bool is_writable() const override {
        return wait_for(sock_, POLLOUT, Clock::now() + limits_.io_timeout);
    }

    // Once a request is refused, each further read fails, so the parser cannot go on with it.
    ssize_t read(char* ptr, std::size_t size) override {
        if (refusal_ != 0)
            return -1;
        if (pos_ == len_ && !fill())
            return -1;
        std::size_t n = std::min(size, len_ - pos_);
        if (in_head_) {
            n = take_head(n);
            if (refusal_ != 0)
                return -1;
        } else if ((body_bytes_ += n) > body_budget_)
            return refuse(413);
        std::memcpy(ptr, buffer_ + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        if (!is_writable())
            return -1;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE. send may
        // take fewer bytes than offered; the count is passed on to the caller.
        return ::send(sock_, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            address_of(addr, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            address_of(addr, ip, port);
    }
    socket_t socket() const override { return sock_; }

private:
    ssize_t refuse(int status) {
        refusal_ = status;
        return -1;
    }

    bool fill() {
        // The overall deadline caps the per-receive timeout, so a client sending one byte at a
        // time cannot renew its allowance forever.
        const auto deadline = std::min(in_head_ ? head_deadline_ : request_deadline_,
                                       Clock::now() + limits_.io_timeout);
        if (!wait_for(sock_, POLLIN, deadline)) {
            // A head or body that arrives too slowly holds a worker: stop it.
            if (!in_head_ || head_bytes_ > 0)
                refusal_ = 408;
            return false;
        }
        const ssize_t got = ::recv(sock_, buffer_, sizeof buffer_, 0);
        if (got <= 0)
            return false;
        pos_ = 0;
        len_ = static_cast<std::size_t>(got);
        return true;
    }

    // Hands out head bytes up to and including the blank line, counting them.
    std::size_t take_head(std::size_t n) {
        // Stops right after the blank line even if the buffer holds more, so that body bytes are
        // left for a later read and charged to the body budget.
        std::size_t i = 0;
        while (i < n && in_head_) {
            const char c = buffer_[pos_ + i++];
            // tail_ keeps the last four bytes across calls, so a CR LF CR LF split between two
            // receives is still found.
            tail_ = (tail_ << 8) | static_cast<unsigned char>(c);
            if (c == '\n')
                ++head_lines_;
            if ((tail_ & 0xFFFFFFFFu) == 0x0D0A0D0Au)
                in_head_ = false;
        }
        head_bytes_ += i;
        // The limits are inclusive: with a maximum of 100 lines, the blank line may be the
        // hundredth, and the 101st newline is refused.
        if (head_bytes_ > limits_.max_head_bytes || head_lines_ > limits_.max_head_lines)
            refusal_ = 431;
        return i;
    }

    int sock_;
    const ConnectionLimits& limits_;
    char buffer_[4096];
    std::size_t pos_ = 0, len_ = 0;
    bool in_head_ = true, close_ = false;
    std::size_t head_bytes_ = 0, body_bytes_ = 0, body_budget_ = 0;
    int head_lines_ = 0, refusal_ = 0;
    std::uint32_t tail_ = 0;
    Clock::time_point head_deadline_, request_deadline_;
};

// Points into the stack frame of serve on this thread, so serve clears it on each way out.
thread_local LimitedStream* t_stream = nullptr;

// A peer that hung up counts as readable too; the next read then finds the end.
bool readable_now(int sock) {
    pollfd p{sock, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

void close_socket(int sock) {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

// Closes after a refused request whose body is still arriving: closing at
// once would reset the connection and the client could lose the answer, so
// the rest is read and dropped for a moment (bounded in time and bytes).
void linger_close(int sock) {
    ::shutdown(sock, SHUT_WR);
    const auto until = Clock::now() + std::chrono::seconds(2);
    char sink[16384];
    std::size_t dropped = 0;
    while (dropped < 64 * 1024 * 1024 && wait_for(sock, POLLIN, until)) {
        const ssize_t n = ::recv(sock, sink, sizeof sink, 0);
        if (n <= 0)
            break;
        dropped += static_cast<std::size_t>(n);
    }
    ::close(sock);
}

} // namespace

// The worker threads; tells the server when they stop taking work, so that
// parked connections are no longer handed to them.
class GuardedServer::Pool final : public httplib::TaskQueue {
public:
    Pool(GuardedServer& server, int workers)
        : server_(server), threads_(static_cast<std::size_t>(workers)) {}
    void enqueue(std::function<void()> fn) override { threads_.enqueue(std::move(fn)); }
    void shutdown() override {
        {
            // Clearing pool_ under the lock comes before stopping the threads: a parking callback
            // then either enqueued in time or sees null and closes its socket.
            std::lock_guard lock(server_.pool_mutex_);
            server_.pool_ = nullptr;
        }
        threads_.shutdown();
    }

private:
    GuardedServer& server_;
    httplib::ThreadPool threads_;
};

GuardedServer::GuardedServer(ConnectionLimits limits) : limits_(limits) {
    new_task_queue = [this] {
        std::lock_guard lock(pool_mutex_);
        // The HTTP server owns the returned queue and deletes it; pool_ is only a borrowed
        // pointer.
        pool_ = new Pool(*this, limits_.workers);
        return pool_;
    };
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    if (readable_now(sock))
        serve(sock, 0);
    else
        park(sock, 0);
    return true;
}

// Hands the socket over, so the caller must not touch it afterwards. The served count travels
// along, which keeps the per-connection request limit valid across parkings.
void GuardedServer::park(int sock, int served) {
    const auto wait = served == 0 ? limits_.head_timeout : limits_.idle_timeout;
    parking_.park(sock, Clock::now() + wait, [this, served](int s, bool ready) {
        std::lock_guard lock(pool_mutex_);
        if (!ready || !pool_) {
            close_socket(s);
            return;
        }
        pool_->enqueue([this, s, served] { serve(s, served); });
    });
}

void GuardedServer::serve(int sock, int served) {
    LimitedStream stream(sock, limits_);
    t_stream = &stream;
    for (int n = served; n < limits_.max_requests_per_connection; ++n) {
        // The first turn skips this test because serve is entered with data waiting. Buffered
        // bytes rule out parking, since they live in the stream and would be lost with it.
        if (n > served && !stream.has_buffered() && !readable_now(sock)) {
            t_stream = nullptr;
            park(sock, n);
            return;
        }
        stream.begin_request();
        bool closed = false;
        // With a limit of 100, the request at n = 99 is the last, and process_request is told to
        // close after it.
        const bool last = n + 1 == limits_.max_requests_per_connection;
        const bool ok = process_request(stream, last, closed, nullptr);
        // Checked before ok and closed, because unread body bytes call for the lingering close.
        if (stream.must_close()) {
            t_stream = nullptr;
            linger_close(sock);
            return;
        }
        if (!ok || closed)
            break;
    }
    t_stream = nullptr;
    close_socket(sock);
}

void limit_request_body(std::size_t bytes) {
    if (t_stream)
        t_stream->set_body_budget(bytes);
}

int request_refusal() {
    return t_stream ? t_stream->refusal() : 0;
}

void close_after_answer() {
    if (t_stream)
        t_stream->close_after();
}

} // namespace brinka
