#pragma once

// The items' readable copies kept in memory, for the views and state holders
// that read them: what a test puts is what content() answers, and putting
// or forgetting tells the readers as the mirror's repository does.

#include "modules/items/data/item_content_repository.h"

#include <QHash>
#include <QJsonObject>

namespace brinka::testing {

// No signals of its own, so no Q_OBJECT: it is included by tests that do
// not run moc over it.
class FakeItemContents : public ItemContentRepository {
public:
    using ItemContentRepository::ItemContentRepository;

    QHash<QString, ItemContent> rows;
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
        const auto it = rows.constFind(itemId);
        if (it == rows.constEnd())
            co_return std::nullopt;
        co_return *it;
    }
    QCoro::Task<Either<void>> saveCopy(QString itemId, Article article) override {
        ItemContent content;
        content.itemId = itemId;
        content.article = std::move(article);
        content.extractedAt = QDateTime::currentDateTimeUtc();
        content.pending = true;
        put(content);
        co_return Either<void>{};
    }
    QCoro::Task<> recordFailedFetch(QString itemId, QString failure) override {
        ItemContent content = rows.value(itemId);
        content.itemId = itemId;
        ++content.attempts;
        content.failure = failure;
        put(content);
        co_return;
    }
    QCoro::Task<Either<void>> forgetCopy(QString itemId) override {
        rows.remove(itemId);
        emit contentChanged(itemId);
        co_return Either<void>{};
    }
    QCoro::Task<QList<ItemModel>> itemsWithoutCopy(int) override { co_return QList<ItemModel>{}; }
    QCoro::Task<int> withoutCopyCount() override { co_return 0; }
    [[nodiscard]] CopiesKept copiesKept() const override { return CopiesKept::All; }
};

} // namespace brinka::testing
