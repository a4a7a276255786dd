// Any bytes as a .env file: the reader returns keys without "=" or spaces
// around them.
#include "core/startup/env_parser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto values = brinka::parseEnv(
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().isEmpty() || it.key().contains(QLatin1Char('=')) ||
            it.key() != it.key().trimmed())
            std::abort();
    }
    return 0;
}
