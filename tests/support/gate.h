#pragma once

#include <QList>
#include <coroutine>

namespace brinka::testing {

// Where the calls of a test double wait while the test holds them: a call
// co_awaits pass(), which goes on at once while the gate is open and waits
// while it is closed. open() lets the waiting calls go on in the order they
// came, inside open() itself, so when open() returns each of them has got
// as far as it can without waiting for something else.
class Gate {
public:
    explicit Gate(bool open = true) : m_open(open) {}
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    struct Passage {
        Gate* gate;
        [[nodiscard]] bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> call) { gate->m_waiting.append(call); }
        void await_resume() const noexcept {}
    };
    [[nodiscard]] Passage pass() { return Passage{this}; }

    [[nodiscard]] bool isOpen() const { return m_open; }
    // Calls held right now.
    [[nodiscard]] qsizetype waiting() const { return m_waiting.size(); }

    void close() { m_open = false; }
    // A call let through may close the gate again; the ones behind it then
    // stay held.
    void open() {
        m_open = true;
        while (m_open && !m_waiting.isEmpty())
            m_waiting.takeFirst().resume();
    }

private:
    bool m_open;
    QList<std::coroutine_handle<>> m_waiting;
};

} // namespace brinka::testing
