#pragma once

#include <QString>
#include <stdexcept>

namespace brinka {

// A failed statement or an unusable database file, with SQLite's message.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_code(code) {}

    // SQLite's (extended) result code, or 0 when the error is not SQLite's own.
    [[nodiscard]] int code() const { return m_code; }

private:
    int m_code;
};

} // namespace brinka
