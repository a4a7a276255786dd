#pragma once

#include "modules/items/extraction/extraction_provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QString>
#include <chrono>
#include <optional>

namespace brinka {

// Fills an item from the page behind a link: one GET, then the page's Open
// Graph and meta tags, and its readable copy from the same bytes. Every
// failure gives the empty extraction (no article either).
class LinkMetadataExtractionProvider final : public ExtractionProvider {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};
    // Pages put their tags in the head; a larger body is cut here and the rest
    // is never read, so an endless or huge answer cannot exhaust memory.
    static constexpr qint64 kMaxBodyBytes = 5 * 1024 * 1024;
    static constexpr const char* kUserAgent = "Mozilla/5.0 (compatible; BrinkaBot/1.0)";
    static constexpr const char* kAccept = "text/html,application/xhtml+xml";

    [[nodiscard]] QCoro::Task<ItemExtraction> extract(QString url) override;
    [[nodiscard]] QCoro::Task<ItemModel> extractToItem(QString url) override;

    // A page as it came: at most kMaxBodyBytes of its body and its Content-Type header.
    struct FetchedPage {
        QByteArray body;
        QByteArray contentType;
    };

    // The page's bytes; absent on any failure, a status other than 200 or
    // when the time limit passes.
    [[nodiscard]] QCoro::Task<std::optional<FetchedPage>> fetchPage(QString url) const;

    // How an exchange ended, beside the page when there was one: what a
    // link check reads.
    struct FetchOutcome {
        std::optional<FetchedPage> page;
        int status = 0; // the last answer's HTTP status; 0 when none came
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        bool timedOut = false;
        bool fetchable = true; // false for an address that is not http(s) with a host
    };
    [[nodiscard]] QCoro::Task<FetchOutcome> fetchWithOutcome(QString url) const;

    // The page's text, decoded by the charset it declares (UTF-8 when it
    // declares none or one without a decoder), malformed bytes replaced.
    [[nodiscard]] QCoro::Task<std::optional<QString>> fetch(QString url) const;

    // The limit covers the whole exchange: connecting, headers and body.
    [[nodiscard]] std::chrono::milliseconds timeout() const { return m_timeout; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
};

} // namespace brinka
