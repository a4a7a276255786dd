// An HTTP server that bounds what one connection can make it hold before a
// handler runs: the size and line count of a request head, the body's bytes
// whatever its transfer encoding, and how long reading a request or waiting
// for the next one may take.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>

#include <httplib.h>

#include "parking.hpp"

namespace brinka {

struct ConnectionLimits {
    std::size_t max_head_bytes = 16 * 1024;
    int max_head_lines = 100;
    std::chrono::milliseconds head_timeout{10000};    // first byte to blank line
    std::chrono::milliseconds request_timeout{60000}; // head and body
    std::chrono::milliseconds idle_timeout{5000};     // between keep-alive requests
    std::chrono::milliseconds io_timeout{30000};      // one send or receive
    int max_requests_per_connection = 100;
    int workers = 32; // requests served at once
};

// Workers take a connection only when its next request has begun to
// arrive; until then it waits in a Parking.
class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(ConnectionLimits limits);

private:
    class Pool;
    bool process_and_close_socket(socket_t sock) override;
    // Serves requests while they come; parks the connection when it falls idle.
    void serve(int sock, int served);
    void park(int sock, int served);

    ConnectionLimits limits_;
    std::mutex pool_mutex_;
    Pool* pool_ = nullptr; // while listening
    Parking parking_;
};

// Inside a handler (or the pre-routing hook) of a GuardedServer: the most
// body bytes the current request may send on the wire.
void limit_request_body(std::size_t bytes);

// The status a refused request must get (431, 413, 408), or 0; set when the
// stream stopped reading. The connection is closed after such a request.
int request_refusal();

// Closes the connection after the current answer (a body left unread).
void close_after_answer();

} // namespace brinka
