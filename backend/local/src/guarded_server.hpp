// An HTTP server whose worker threads never wait for a client. One event
// loop reads every connection without blocking: a request is handed to a
// worker only once its head and its whole body have arrived (large bodies
// wait in a file, not in memory), and the worker's answer goes back to the
// loop, which writes it as fast as the client reads. Each phase has its
// deadline (head, the gaps between body reads, writing the answer, idling
// between requests), and connections are capped per client address and in
// all.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include <httplib.h>

namespace brinka {

struct ConnectionLimits {
    std::size_t max_head_bytes = 16 * 1024;
    int max_head_lines = 100;
    std::chrono::milliseconds head_timeout{10000};      // first byte to blank line
    std::chrono::milliseconds body_read_timeout{10000}; // between two reads of a body
    std::chrono::milliseconds request_timeout{60000};   // head and body
    std::chrono::milliseconds idle_timeout{5000};       // between keep-alive requests
    std::chrono::milliseconds write_timeout{10000};     // between two writes of an answer
    std::chrono::milliseconds answer_timeout{120000};   // writing one answer
    int max_requests_per_connection = 100;
    int workers = 32; // requests served at once
    int max_connections = 4096;
    int max_connections_per_address = 256;
    // Bodies and answers beyond this wait in a temporary file.
    std::size_t memory_bytes = 256 * 1024;
};

// What the server decides once a request's head has arrived, before its
// body is read: the most body bytes it may send, and whether it is refused
// outright (then the body is not read and the connection closes after the
// answer, which the handlers give as usual).
struct HeadVerdict {
    std::size_t body_budget = 0;
    bool refused = false;
};
using HeadCheck = std::function<HeadVerdict(const httplib::Request& head)>;

class ConnectionLoop;

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(ConnectionLimits limits, HeadCheck check);
    ~GuardedServer() override;

    // Serves one complete request on a worker (called by the loop).
    struct Connection;
    void serve(Connection& c);

private:
    class Pool;
    bool process_and_close_socket(socket_t sock) override;

    ConnectionLimits limits_;
    std::mutex pool_mutex_;
    Pool* pool_ = nullptr; // while listening
    std::unique_ptr<ConnectionLoop> loop_;
};

// The status a refused request must get (431, 413, 408, 400), or 0, inside a
// handler of a GuardedServer. The connection is closed after such a request.
int request_refusal();

// Closes the connection after the current answer (a body left unread).
void close_after_answer();

} // namespace brinka
