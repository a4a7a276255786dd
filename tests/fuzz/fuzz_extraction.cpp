// Any bytes as a fetched page: the parser returns, and what it returns keeps
// its promises (an image only as an http or https address).
#include "modules/capture/extraction/link_metadata_parser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString html =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto result = brinka::link_metadata::parse(html, QStringLiteral("https://example.com/a"));
    if (result.thumbnailUrl && !result.thumbnailUrl->startsWith(QLatin1String("http")))
        std::abort();
    if (result.tags.size() > 5)
        std::abort();
    return 0;
}
