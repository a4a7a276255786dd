#pragma once

// The readable copies' repository as a table in memory, keeping to what its
// interface promises: a failed fetch counted and put off (by `delay`,
// doubled each time), offered again once due and fewer than kMaxAttempts
// failed. `offersForever` makes it offer every item without a copy at once
// and for ever, as a faulty one might. `failWrites` refuses every write.
// What a test puts is what content() answers, and putting or forgetting
// tells the readers as the mirror's repository does.

#include "modules/capture/article/article_extractor.h"
#include "modules/items/data/item_content_repository.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <chrono>

namespace brinka::testing {

class FakeItemContents final : public ItemContentRepository {
public:
    QList<ItemModel> items; // the library, newest first
    QHash<QString, ItemContent> rows;
    std::chrono::milliseconds delay{0};
    bool offersForever = false;
    bool failWrites = false;
    QStringList saved;    // ids, in order of saveCopy
    QStringList failures; // ids, in order of recordFailedFetch
    QStringList forgotten;
    // How many times content() was asked.
    int reads = 0;

    void put(const ItemContent& content) {
        rows.insert(content.itemId, content);
        emit contentChanged(content.itemId);
    }
    // A row in the backend's shape (item_content_json); false when it does
    // not read as one.
    bool putRow(const QJsonObject& row) {
        const auto content = item_content_json::fromRow(row);
        if (!content)
            return false;
        put(*content);
        return true;
    }
    // A copy tried and not made yet.
    void putMissing(const QString& itemId) {
        ItemContent content;
        content.itemId = itemId;
        content.attempts = 1;
        content.failure = QStringLiteral("offline");
        put(content);
    }
    void clear() {
        rows.clear();
        emit contentsChanged();
    }

    QCoro::Task<std::optional<ItemContent>> content(QString itemId) override {
        ++reads;
        if (rows.contains(itemId))
            co_return rows.value(itemId);
        co_return std::nullopt;
    }

    QCoro::Task<Either<void>> saveCopy(QString itemId, Article article) override {
        if (failWrites)
            co_return left(QStringLiteral("the mirror is read-only"));
        saved.append(itemId);
        ItemContent row;
        row.itemId = itemId;
        row.article = std::move(article);
        row.extractedAt = QDateTime::currentDateTimeUtc();
        row.extractorVersion = kArticleExtractorVersion;
        row.pending = true;
        rows.insert(itemId, row);
        emit contentChanged(itemId);
        co_return Either<void>{};
    }

    QCoro::Task<> recordFailedFetch(QString itemId, QString failure) override {
        if (failWrites)
            throw std::runtime_error("the mirror is read-only");
        failures.append(itemId);
        ItemContent& row = rows[itemId];
        row.itemId = itemId;
        ++row.attempts;
        row.failure = failure;
        row.retryAt = QDateTime::currentDateTimeUtc().addMSecs(delay.count() << (row.attempts - 1));
        emit contentChanged(itemId);
        co_return;
    }

    QCoro::Task<Either<void>> forgetCopy(QString itemId) override {
        forgotten.append(itemId);
        rows.remove(itemId);
        emit contentChanged(itemId);
        co_return Either<void>{};
    }

    QCoro::Task<QList<ItemModel>> itemsWithoutCopy(int limit) override {
        QList<ItemModel> waiting;
        for (const auto& item : items) {
            if (waiting.size() < limit && waits(*item.id))
                waiting.append(item);
        }
        co_return waiting;
    }

    QCoro::Task<int> withoutCopyCount() override {
        int count = 0;
        for (const auto& item : items)
            count += waits(*item.id) ? 1 : 0;
        co_return count;
    }

    [[nodiscard]] CopiesKept copiesKept() const override { return CopiesKept::All; }

    [[nodiscard]] ItemContent row(const QString& id) const { return rows.value(id); }

private:
    [[nodiscard]] bool waits(const QString& id) const {
        if (!rows.contains(id))
            return true;
        const ItemContent& row = rows[id];
        if (row.state() != ItemContent::State::Missing)
            return false;
        if (offersForever)
            return true;
        return row.attempts < kMaxAttempts && row.retryAt <= QDateTime::currentDateTimeUtc();
    }
};

} // namespace brinka::testing
