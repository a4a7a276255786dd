#pragma once

#include <QtGlobal>
#include <memory>

namespace brinka {

// Lets work that awaits tell whether it was called off meanwhile. A piece of
// work takes a token when it starts and checks it after every await; stop()
// calls off every piece started before it. A token outlives its source (a
// coroutine may resume after its owner is gone): it then reads as stopped.
class StopToken {
public:
    StopToken() = default;
    [[nodiscard]] bool stopped() const {
        const auto generation = m_generation.lock();
        return !generation || *generation != m_taken;
    }

private:
    friend class StopSource;
    StopToken(const std::shared_ptr<quint64>& generation)
        : m_generation(generation), m_taken(*generation) {}
    std::weak_ptr<quint64> m_generation;
    quint64 m_taken = 0;
};

class StopSource {
public:
    [[nodiscard]] StopToken token() const { return StopToken(m_generation); }
    void stop() { ++*m_generation; }

private:
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
};

} // namespace brinka
