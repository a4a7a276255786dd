/*
 * Keeps slow clients away from the worker threads: one thread polls the sockets, collects each
 * request whole, and writes the answers. A socket enters through adopt, its bytes are framed by
 * take, and hand passes the finished request to the pool. There serve runs httplib's parser over
 * the buffered bytes, and answered returns the connection to the loop for write_answer. A
 * Connection is used by the loop or by one worker at a time, so its buffers have no lock; the
 * mutexes guard only the hand-over lists and the pool pointer.
 */
#include "guarded_server.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace brinka {
namespace {

using Clock = std::chrono::steady_clock;

// For any other address family ip becomes empty and port keeps the value it had.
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

// A file for what does not fit in memory, gone once closed.
int temporary_file() {
    const char* dir = std::getenv("TMPDIR");
    const std::string folder = dir && *dir ? dir : "/tmp";
    // O_TMPFILE makes a file with no name at all. Where the file system does not support it, the
    // code below creates a named file and unlinks it at once; the open descriptor keeps the data
    // reachable.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string name = folder + "/brinka-spool-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

bool write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

} // namespace

// Bytes kept in memory up to a limit, the rest in a temporary file.
class Spool {
public:
    Spool() = default;
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    ~Spool() { reset(); }

    // shrink_to_fit asks for the memory back, since clear alone keeps the capacity and a
    // connection waiting for its next request would hold on to its largest one.
    void reset() {
        memory_.clear();
        memory_.shrink_to_fit();
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        file_bytes_ = 0;
    }
    bool append(const char* p, std::size_t n, std::size_t memory_limit) {
        // Once the file exists everything goes there, even bytes that would fit in memory, because
        // memory has to stay the first part of the data. With a limit of 10 and 8 bytes held,
        // appending 5 puts all 5 in the file, and a later single byte follows them.
        if (fd_ < 0 && memory_.size() + n <= memory_limit) {
            memory_.append(p, n);
            return true;
        }
        if (fd_ < 0 && (fd_ = temporary_file()) < 0)
            return false;
        if (!write_all(fd_, p, n))
            return false;
        // Counted only after the whole write succeeded, so size() does not include a piece that
        // was cut short.
        file_bytes_ += n;
        return true;
    }
    [[nodiscard]] std::size_t size() const { return memory_.size() + file_bytes_; }
    [[nodiscard]] const std::string& memory() const { return memory_; }
    [[nodiscard]] int fd() const { return fd_; }
    // A read stops at the border between memory and file, so it can return less than asked: with 8
    // bytes in memory, offset 7 yields one byte, and offset 9 reads the file at 1. pread leaves
    // the file position alone, which append relies on.
    ssize_t read_at(std::size_t offset, char* out, std::size_t n) const {
        if (offset < memory_.size()) {
            const std::size_t k = std::min(n, memory_.size() - offset);
            std::memcpy(out, memory_.data() + offset, k);
            return static_cast<ssize_t>(k);
        }
        offset -= memory_.size();
        if (offset >= file_bytes_)
            return 0;
        return ::pread(fd_, out, std::min(n, file_bytes_ - offset), static_cast<off_t>(offset));
    }

private:
    std::string memory_;
    int fd_ = -1;
    std::size_t file_bytes_ = 0;
};

// One client socket and the request it is on. Only the loop thread changes phase; while it is
// Handed, the worker may use the buffers and flags and the loop keeps away from them.
struct GuardedServer::Connection {
    enum class Phase { Idle, Head, Body, Handed, Writing, Lingering };
    enum class Framing { None, Length, Chunked };
    enum class Chunk { Size, Data, DataEnd, Trailer, Done };

    int sock = -1;
    std::string address, local_address;
    int port = 0, local_port = 0;
    Phase phase = Phase::Idle;
    int served = 0;
    Clock::time_point phase_started = Clock::now(), last_io = phase_started,
                      request_started = phase_started;

    // The request being read: its head and body, as they came on the wire.
    Spool in;
    std::string pending; // bytes of the requests after it
    // The last four bytes of the head, newest in the low byte, so a blank line is noticed even
    // when it is split across two reads.
    std::uint32_t tail = 0;
    std::size_t head_bytes = 0;
    int head_lines = 0;
    Framing framing = Framing::None;
    // Body bytes still to come under Length, or bytes left in the current chunk under Chunked.
    unsigned long long remaining = 0;
    Chunk chunk = Chunk::Size;
    std::string chunk_line;
    // Counts bytes as they came on the wire, so chunk sizes and line ends use up the budget too.
    std::size_t body_bytes = 0, body_budget = 0;
    int refusal = 0;           // the status the request gets for how it arrived
    bool refused_head = false; // refused by its head: its body was not read
    bool continue_sent = false;

    // The answer.
    Spool out;
    std::size_t out_sent = 0;
    bool close_after = false;
    std::size_t drained = 0;

    // Clears what belongs to one request. pending, served and the addresses stay, since they
    // belong to the connection; clearing pending would lose requests the client has already sent.
    void next_request() {
        in.reset();
        out.reset();
        out_sent = 0;
        tail = 0;
        head_bytes = 0;
        head_lines = 0;
        framing = Framing::None;
        remaining = 0;
        chunk = Chunk::Size;
        chunk_line.clear();
        body_bytes = 0;
        body_budget = 0;
        refusal = 0;
        refused_head = false;
        continue_sent = false;
        close_after = false;
    }
};

namespace {

// What a worker's HTTP parser reads (one request, exactly as the loop framed
// it) and where its answer goes (to the loop, which writes it).
class FrameStream final : public httplib::Stream {
public:
    explicit FrameStream(GuardedServer::Connection& c, std::size_t memory_bytes)
        : c_(c), memory_bytes_(memory_bytes) {}

    [[nodiscard]] int refusal() const { return c_.refusal; }
    void close_after() { c_.close_after = true; }

    bool is_readable() const override { return pos_ < c_.in.size(); }
    bool is_writable() const override { return true; }

    // The end of the buffered bytes reads as a failure, so a request cut short by a refusal ends
    // the parser's reading instead of making it wait for the client.
    ssize_t read(char* ptr, std::size_t size) override {
        if (pos_ >= c_.in.size())
            return -1;
        const ssize_t n = c_.in.read_at(pos_, ptr, size);
        if (n <= 0)
            return -1;
        pos_ += static_cast<std::size_t>(n);
        return n;
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        // The loop answered "Expect: 100-continue" itself before the body came.
        if (c_.continue_sent && size == sizeof kContinue - 1 &&
            std::memcmp(ptr, kContinue, size) == 0)
            return static_cast<ssize_t>(size);
        // Answers go to the spool, so a worker is done as soon as the answer is produced, however
        // slowly the client takes it.
        if (!c_.out.append(ptr, size, memory_bytes_))
            return -1;
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.address;
        port = c_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.local_address;
        port = c_.local_port;
    }
    socket_t socket() const override { return c_.sock; }

private:
    GuardedServer::Connection& c_;
    std::size_t memory_bytes_;
    std::size_t pos_ = 0;
};

// Lets the free functions at the end find the request their thread is serving; null whenever the
// thread serves none.
thread_local FrameStream* t_stream = nullptr;

} // namespace

// The event loop: owns every connection except while a worker serves it.
class ConnectionLoop {
public:
    using Connection = GuardedServer::Connection;
    using Dispatch = std::function<bool(Connection&)>;

    ConnectionLoop(const ConnectionLimits& limits, HeadCheck check, Dispatch dispatch)
        : limits_(limits), check_(std::move(check)), dispatch_(std::move(dispatch)) {
        // Both ends are non-blocking: wake must not hold up a worker when the pipe is full, and
        // the draining loop in run has to end when it is empty.
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::runtime_error("cannot create the connection loop's pipe");
        // Started last, since run uses the other members straight away.
        thread_ = std::thread([this] { run(); });
    }

    ~ConnectionLoop() {
        // Set before wake, so the loop finds it when poll returns. After the join no loop thread
        // is left to use the connections.
        stopping_ = true;
        wake();
        thread_.join();
        for (auto& c : conns_)
            ::close(c->sock);
        std::lock_guard lock(mutex_);
        // Sockets that were adopted but not yet admitted have no Connection, so they are closed
        // from the list.
        for (const int s : accepted_)
            ::close(s);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }

    // From the accepting thread.
    void adopt(int sock) {
        {
            std::lock_guard lock(mutex_);
            accepted_.push_back(sock);
        }
        wake();
    }

    // From a worker, once the answer is in the connection's buffer.
    void answered(Connection& c) {
        {
            std::lock_guard lock(mutex_);
            // The entry goes in before the pipe is written. The loop empties the pipe before it
            // next swaps the lists, so an entry is either taken then or has its byte still
            // waiting.
            answered_.push_back(&c);
        }
        wake();
    }

private:
    void wake() {
        const char b = 0;
        // The result can be ignored: a full pipe already holds bytes that will wake the loop.
        [[maybe_unused]] const auto n = ::write(wake_[1], &b, 1);
    }

    void run() {
        std::vector<pollfd> fds;
        std::vector<Connection*> polled;
        char buffer[64 * 1024];
        while (!stopping_) {
            take_new();
            // Slot 0 is the pipe, so polled[i] belongs to fds[i + 1]. Handed connections are left
            // out of both lists to keep them in step.
            fds.assign(1, pollfd{wake_[0], POLLIN, 0});
            polled.clear();
            auto next = Clock::now() + std::chrono::seconds(60);
            for (auto& c : conns_) {
                short events = 0;
                switch (c->phase) {
                // A worker has this one. Bytes the client sends meanwhile stay in the kernel's
                // buffer, so pending does not grow.
                case Connection::Phase::Handed:
                    continue;
                case Connection::Phase::Writing:
                    events = POLLOUT;
                    break;
                default:
                    events = POLLIN;
                }
                fds.push_back(pollfd{c->sock, events, 0});
                polled.push_back(c.get());
                next = std::min(next, deadline(*c));
            }
            // The cast rounds down, hence the extra millisecond below: with 3.7 ms left it gives 3
            // and poll waits 4, instead of waking early and spinning until the deadline.
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  next - Clock::now())
                                  .count();
            ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait) + 1));
            char drain[256];
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
            for (std::size_t i = 0; i < polled.size(); ++i) {
                Connection& c = *polled[i];
                if (fds[i + 1].revents != 0) {
                    if (c.phase == Connection::Phase::Writing)
                        write_answer(c);
                    else
                        read_from(c, buffer, sizeof buffer);
                }
                // Reading or writing may just have closed the connection or handed it on, and
                // neither may expire here.
                if (c.sock >= 0 && c.phase != Connection::Phase::Handed &&
                    Clock::now() >= deadline(c))
                    expire(c);
            }
            // Runs after the loop over polled, whose plain pointers would dangle if connections
            // were removed earlier.
            sweep();
        }
    }

    void take_new() {
        std::vector<int> accepted;
        std::vector<Connection*> answered;
        {
            // Held only for the swaps, so the accepting thread and the workers do not wait while
            // sockets are admitted and answers written.
            std::lock_guard lock(mutex_);
            accepted.swap(accepted_);
            answered.swap(answered_);
        }
        for (const int sock : accepted)
            admit(sock);
        for (Connection* c : answered) {
            c->phase = Connection::Phase::Writing;
            c->phase_started = c->last_io = Clock::now();
            // Tried at once without waiting for POLLOUT; what the socket does not take now is sent
            // after a later poll.
            write_answer(*c);
        }
    }

    void admit(int sock) {
        auto c = std::make_unique<Connection>();
        c->sock = sock;
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            address_of(addr, c->address, c->port);
        len = sizeof addr;
        if (::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            address_of(addr, c->local_address, c->local_port);
        ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
        // The lookup creates an entry of 0 for a new address. It is erased again on refusal, or
        // the map would keep addresses that have no connection.
        int& from_address = per_address_[c->address];
        if (static_cast<int>(conns_.size()) >= limits_.max_connections ||
            from_address >= limits_.max_connections_per_address) {
            if (from_address == 0)
                per_address_.erase(c->address);
            static const std::string body = R"({"message":"Too many connections"})";
            static const std::string refusal =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                "Retry-After: 1\r\nConnection: close\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body;
            // One attempt without waiting: a client that does not read must not stall the loop for
            // everyone else.
            [[maybe_unused]] const auto n =
                ::send(sock, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::shutdown(sock, SHUT_RDWR);
            ::close(sock);
            return;
        }
        ++from_address;
        conns_.push_back(std::move(c));
    }

    [[nodiscard]] Clock::time_point deadline(const Connection& c) const {
        switch (c.phase) {
        case Connection::Phase::Idle:
            // Before the first request a silent client gets the head timeout, between requests the
            // idle one.
            return c.phase_started + (c.served == 0 ? limits_.head_timeout : limits_.idle_timeout);
        case Connection::Phase::Head:
            // Measured from the first byte of the request, so sending the head a byte at a time
            // gains no time.
            return c.request_started + limits_.head_timeout;
        case Connection::Phase::Body:
            // Each read renews the first limit but not the second, so a steady trickle still ends
            // at request_timeout.
            return std::min(c.last_io + limits_.body_read_timeout,
                            c.request_started + limits_.request_timeout);
        case Connection::Phase::Writing:
            return std::min(c.last_io + limits_.write_timeout,
                            c.phase_started + limits_.answer_timeout);
        case Connection::Phase::Lingering:
            return c.phase_started + std::chrono::seconds(2);
        case Connection::Phase::Handed:
            break;
        }
        return Clock::time_point::max();
    }

    void expire(Connection& c) {
        switch (c.phase) {
        case Connection::Phase::Head:
        case Connection::Phase::Body:
            // A head or body that arrives too slowly: the client gets a 408.
            c.refusal = 408;
            hand(c);
            return;
        default:
            // Idle, writing and lingering connections are closed without a word: there is no
            // request to refuse, or its answer is already on the way.
            finish(c);
        }
    }

    void read_from(Connection& c, char* buffer, std::size_t size) {
        if (c.phase == Connection::Phase::Lingering) {
            const ssize_t n = ::recv(c.sock, buffer, size, 0);
            // End of stream or a real error closes; EAGAIN and EINTR only mean nothing to read
            // yet. Reading here does not extend the two seconds, and more than 64 MiB of dropped
            // bytes ends it too.
            if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR)))
                finish(c);
            else if (n > 0 && (c.drained += static_cast<std::size_t>(n)) > 64 * 1024 * 1024)
                finish(c);
            return;
        }
        const ssize_t n = ::recv(c.sock, buffer, size, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            finish(c); // the client went away
            return;
        }
        c.last_io = Clock::now();
        take(c, buffer, static_cast<std::size_t>(n));
    }

    // Frames incoming bytes: the head up to its blank line, then the body by
    // its length or its chunks. Bytes beyond the request wait for the next.
    void take(Connection& c, const char* p, std::size_t n) {
        // Ends as soon as a request is handed on, even if p holds several; one request per
        // connection is served at a time, so answers keep their order.
        while (n > 0 && c.phase != Connection::Phase::Handed) {
            if (c.phase == Connection::Phase::Idle) {
                c.phase = Connection::Phase::Head;
                c.request_started = c.phase_started = Clock::now();
            }
            std::size_t used = 0;
            if (c.phase == Connection::Phase::Head) {
                // A head over its limits is handed on cut where it crossed
                // them, so the parser finds it unfinished and the answer is 431.
                bool complete = false, over = false;
                while (used < n && !complete) {
                    const char ch = p[used];
                    // Checked before the byte is taken, so a head of exactly max_head_bytes still
                    // passes. The line count includes the request line and the closing blank line.
                    if (c.head_bytes + used >= limits_.max_head_bytes ||
                        (ch == '\n' && c.head_lines >= limits_.max_head_lines)) {
                        over = true;
                        break;
                    }
                    ++used;
                    c.tail = (c.tail << 8) | static_cast<unsigned char>(ch);
                    if (ch == '\n')
                        ++c.head_lines;
                    complete = c.tail == 0x0D0A0D0Au;
                }
                c.head_bytes += used;
                // No memory limit here, because head_arrived reads the head from memory() and
                // would miss whatever went to a file.
                c.in.append(p, used, SIZE_MAX);
                if (over) {
                    c.refusal = 431;
                    hand(c);
                    return;
                } else if (complete) {
                    head_arrived(c);
                }
            } else { // Body
                used = body_bytes(c, p, n);
                c.body_bytes += used;
                // Stored before it is judged, so the spool can go over the budget by the piece
                // just read.
                if (!c.in.append(p, used, limits_.memory_bytes)) {
                    c.refusal = 500;
                    hand(c);
                } else if (c.refusal == 0 && c.body_bytes > c.body_budget) {
                    c.refusal = 413;
                    hand(c);
                } else if (c.refusal != 0 || c.chunk == Connection::Chunk::Done ||
                           (c.framing == Connection::Framing::Length && c.remaining == 0)) {
                    hand(c);
                }
            }
            p += used;
            n -= used;
        }
        // What is left belongs to the next request. The worker may already be running, but it does
        // not touch pending.
        if (n > 0)
            c.pending.append(p, n);
    }

    void head_arrived(Connection& c) {
        httplib::Request head;
        const std::string& text = c.in.memory();
        std::size_t line_end = text.find("\r\n");
        // "GET /a?x=1 HTTP/1.1" gives the method GET and the path /a. The path stays as sent, with
        // no percent-decoding.
        const std::string line = text.substr(0, line_end);
        const auto sp = line.find(' ');
        head.method = line.substr(0, sp);
        if (sp != std::string::npos) {
            const std::string target = line.substr(sp + 1, line.find(' ', sp + 1) - sp - 1);
            head.path = target.substr(0, target.find('?'));
        }
        for (std::size_t at = line_end + 2; at < text.size();) {
            const auto end = text.find("\r\n", at);
            if (end == std::string::npos || end == at)
                break;
            const std::string header = text.substr(at, end - at);
            const auto colon = header.find(':');
            if (colon != std::string::npos)
                head.headers.emplace(trim(header.substr(0, colon)), trim(header.substr(colon + 1)));
            at = end + 2;
        }
        // Runs on the loop thread before any body is read, so a slow check would hold up every
        // connection.
        const HeadVerdict verdict = check_(head);
        c.body_budget = verdict.body_budget;
        const std::string transfer = lower(head.get_header_value("Transfer-Encoding"));
        const auto lengths = head.get_header_value_count("Content-Length");
        bool lengths_agree = true;
        for (std::size_t i = 1; i < lengths; ++i)
            lengths_agree = lengths_agree && head.get_header_value("Content-Length", i) ==
                                                 head.get_header_value("Content-Length");
        if (verdict.refused) {
            // refusal stays 0 here: the worker still gets the head to answer, and the flag makes
            // the connection close afterwards because the body was left unread.
            c.refused_head = true;
            hand(c);
            return;
        }
        // Two ways to tell where the body ends, or two lengths: the request
        // could mean different things to different readers.
        if ((!transfer.empty() && lengths > 0) || !lengths_agree) {
            c.refusal = 400;
            c.refused_head = true;
            hand(c);
            return;
        }
        if (transfer == "chunked") {
            c.framing = Connection::Framing::Chunked;
        } else if (lengths > 0) {
            const std::string length = head.get_header_value("Content-Length");
            c.remaining = length.empty() ? 0 : std::stoull(length);
            // A length of 0 counts as no body. No further byte would come to complete it, so the
            // request is handed on right away.
            c.framing = c.remaining > 0 ? Connection::Framing::Length : Connection::Framing::None;
        }
        if (c.framing == Connection::Framing::None) {
            hand(c);
            return;
        }
        if (lower(head.get_header_value("Expect")) == "100-continue") {
            // The worker starts only when the body is complete, so the loop has to invite the body
            // itself. FrameStream::write later drops the parser's own copy of this line.
            [[maybe_unused]] const auto n =
                ::send(c.sock, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            c.continue_sent = true;
        }
        c.phase = Connection::Phase::Body;
        c.last_io = Clock::now();
    }

    // How many of the bytes belong to the body; follows chunked framing.
    std::size_t body_bytes(Connection& c, const char* p, std::size_t n) {
        if (c.framing == Connection::Framing::Length) {
            // With 10 bytes remaining and 16 at hand, 10 are taken and the other 6 go to pending.
            const std::size_t k = static_cast<std::size_t>(
                std::min<unsigned long long>(c.remaining, static_cast<unsigned long long>(n)));
            c.remaining -= k;
            return k;
        }
        // For "5\r\nhello\r\n0\r\n\r\n" the states run Size, Data, DataEnd, Size, Trailer, Done,
        // and 15 is returned. The state and the partial line live in the connection, so the bytes
        // may be split anywhere.
        std::size_t i = 0;
        while (i < n && c.chunk != Connection::Chunk::Done && c.refusal == 0) {
            if (c.chunk == Connection::Chunk::Data) {
                const std::size_t k = static_cast<std::size_t>(
                    std::min<unsigned long long>(c.remaining, n - i));
                i += k;
                c.remaining -= k;
                if (c.remaining == 0)
                    c.chunk = Connection::Chunk::DataEnd;
                continue;
            }
            const char ch = p[i++];
            if (ch != '\n') {
                // Bounds a size or trailer line whose line end does not come.
                if (c.chunk_line.size() > 4096)
                    c.refusal = 400;
                c.chunk_line += ch;
                continue;
            }
            std::string line = c.chunk_line;
            c.chunk_line.clear();
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (c.chunk == Connection::Chunk::DataEnd) {
                if (!line.empty())
                    c.refusal = 400;
                c.chunk = Connection::Chunk::Size;
            } else if (c.chunk == Connection::Chunk::Size) {
                const std::string size = trim(line.substr(0, line.find(';')));
                // At most 15 hex digits stay below 2^60, so stoull cannot overflow; the digit
                // check also keeps out signs and a 0x prefix, which it would accept. A size of
                // "1a;x" loses its extension and gives 26.
                if (size.empty() || size.size() > 15 ||
                    size.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                    c.refusal = 400;
                    break;
                }
                c.remaining = std::stoull(size, nullptr, 16);
                c.chunk = c.remaining == 0 ? Connection::Chunk::Trailer : Connection::Chunk::Data;
            } else if (line.empty()) { // the blank line after the trailer
                c.chunk = Connection::Chunk::Done;
            }
        }
        return i;
    }

    void hand(Connection& c) {
        // From a successful dispatch on, a worker may be using the connection, so code that calls
        // hand must leave the buffers and flags alone. A failed dispatch means there is no pool,
        // and the connection is closed.
        c.phase = Connection::Phase::Handed;
        if (!dispatch_(c))
            finish(c);
    }

    void write_answer(Connection& c) {
        const std::size_t memory = c.out.memory().size();
        while (c.out_sent < c.out.size()) {
            ssize_t n;
            if (c.out_sent < memory) {
                n = ::send(c.sock, c.out.memory().data() + c.out_sent, memory - c.out_sent,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
            } else {
                // out_sent counts across both parts: with 1000 bytes in memory and 1500 sent, the
                // file continues at 500.
                off_t offset = static_cast<off_t>(c.out_sent - memory);
                n = ::sendfile(c.sock, c.out.fd(), &offset, c.out.size() - c.out_sent);
            }
            if (n > 0) {
                c.out_sent += static_cast<std::size_t>(n);
                c.last_io = Clock::now();
                continue;
            }
            // The socket is full. out_sent keeps the place, and the phase stays Writing so that
            // poll reports when there is room.
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            finish(c);
            return;
        }
        if (c.close_after) {
            if (c.refusal != 0 || c.refused_head) {
                // Closing at once while the body still arrives would reset
                // the connection and the client could lose the answer: the
                // rest is read and dropped for a moment.
                ::shutdown(c.sock, SHUT_WR);
                // Nothing reads these buffers again, so they need not be held while the rest of
                // the body drains.
                c.in.reset();
                c.out.reset();
                c.phase = Connection::Phase::Lingering;
                c.phase_started = Clock::now();
            } else {
                finish(c);
            }
            return;
        }
        ++c.served;
        c.next_request();
        c.phase = Connection::Phase::Idle;
        c.phase_started = c.last_io = Clock::now();
        // These bytes have left the socket already, so poll would not report them. They are
        // swapped out first because take appends to pending what it does not use.
        if (!c.pending.empty()) {
            std::string pending;
            pending.swap(c.pending);
            take(c, pending.data(), pending.size());
        }
    }

    // Closes the connection; the sweep then forgets it.
    void finish(Connection& c) {
        if (c.sock < 0)
            return;
        ::shutdown(c.sock, SHUT_RDWR);
        ::close(c.sock);
        // Marks the connection for sweep and makes a second finish do nothing; poll ignores
        // negative descriptors.
        c.sock = -1;
        c.in.reset();
        c.out.reset();
    }

    void sweep() {
        for (std::size_t i = 0; i < conns_.size();) {
            if (conns_[i]->sock >= 0) {
                ++i;
                continue;
            }
            // Takes back the count made in admit, and drops the address once its last connection
            // is gone.
            const auto it = per_address_.find(conns_[i]->address);
            if (it != per_address_.end() && --it->second <= 0)
                per_address_.erase(it);
            // The last entry fills the gap, and i stays put so that the moved entry is checked as
            // well.
            conns_[i] = std::move(conns_.back());
            conns_.pop_back();
        }
    }

    // Only a reference, so the limits have to outlive the loop thread.
    const ConnectionLimits& limits_;
    HeadCheck check_;
    Dispatch dispatch_;
    // Held by pointer so that a Connection keeps its address when the vector grows or is
    // reordered; workers and answered_ refer to it by address.
    std::vector<std::unique_ptr<Connection>> conns_;
    std::unordered_map<std::string, int> per_address_;
    std::mutex mutex_;
    std::vector<int> accepted_;
    std::vector<Connection*> answered_;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    // Declared last, so the members that run uses are constructed before it.
    std::thread thread_;
};

// The worker threads. The accepting thread's hand-over runs at once (it only
// passes the socket to the loop); workers take complete requests.
class GuardedServer::Pool final : public httplib::TaskQueue {
public:
    Pool(GuardedServer& server, int workers)
        : server_(server), threads_(static_cast<std::size_t>(workers)) {}
    void enqueue(std::function<void()> fn) override { fn(); }
    void run(std::function<void()> fn) { threads_.enqueue(std::move(fn)); }
    void shutdown() override {
        {
            // The pointer is cleared first so the loop passes on no more work. The wait for the
            // threads is outside the lock, or the loop would block on the same mutex in its
            // dispatch.
            std::lock_guard lock(server_.pool_mutex_);
            server_.pool_ = nullptr;
        }
        threads_.shutdown();
    }

private:
    GuardedServer& server_;
    httplib::ThreadPool threads_;
};

GuardedServer::GuardedServer(ConnectionLimits limits, HeadCheck check) : limits_(limits) {
    new_task_queue = [this] {
        std::lock_guard lock(pool_mutex_);
        // httplib owns and deletes the queue it gets here; pool_ only points at it until shutdown
        // clears it.
        pool_ = new Pool(*this, limits_.workers);
        return pool_;
    };
    // limits_ here is the member, since the constructor's parameter is gone when it returns.
    loop_ = std::make_unique<ConnectionLoop>(limits_, std::move(check), [this](Connection& c) {
        // Held across the check and the run, so shutdown cannot clear the pool between them.
        std::lock_guard lock(pool_mutex_);
        if (!pool_)
            return false;
        // Capturing c by reference works because a Handed connection keeps its socket open, and
        // sweep removes only closed ones.
        pool_->run([this, &c] { serve(c); });
        return true;
    });
}

GuardedServer::~GuardedServer() = default;

bool GuardedServer::process_and_close_socket(socket_t sock) {
    // From here the loop owns the socket and closes it; true reports only that it was passed on.
    loop_->adopt(sock);
    return true;
}

void GuardedServer::serve(Connection& c) {
    FrameStream stream(c, limits_.memory_bytes);
    t_stream = &stream;
    bool closed = false;
    // With a limit of 100, the request that finds served at 99 is the last.
    const bool last = c.served + 1 >= limits_.max_requests_per_connection;
    const bool ok = process_request(stream, last, closed, nullptr);
    t_stream = nullptr;
    // After a refusal the rest of the request may still be arriving and would be taken for the
    // next one, so the connection cannot be kept.
    if (!ok || closed || last || c.refusal != 0 || c.refused_head)
        c.close_after = true;
    // Has to stay the last use of c: the loop may reset or delete the connection right after.
    loop_->answered(c);
}

int request_refusal() {
    // 0 means the request arrived properly, or that this thread is not serving one.
    return t_stream ? t_stream->refusal() : 0;
}

void close_after_answer() {
    if (t_stream)
        t_stream->close_after();
}

} // namespace brinka
