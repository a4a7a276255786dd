#include "core/database/app_database.h"
#include "modules/items/data/datasources/item_local_data_source.h"
#include "support/settle_task.h"
#include "support/temp_storage.h"

#include <QTest>

using namespace brinka;
using namespace brinka::testing;

namespace {

ItemModel item(const char* id, qint64 createdSecs, const char* title) {
    ItemModel model;
    if (id)
        model.id = QString::fromUtf8(id);
    model.createdAt = QDateTime::fromSecsSinceEpoch(createdSecs, Qt::UTC);
    model.title = QString::fromUtf8(title);
    model.tags = QStringList{QStringLiteral("tag")};
    CollectionModel collection;
    collection.id = 3;
    collection.name = QStringLiteral("Three");
    model.collection = collection;
    return model;
}

} // namespace

class TestItemLocalDataSource : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDatabase> m_storage;
    std::unique_ptr<ItemLocalDataSource> m_source;

private slots:
    void init() {
        m_storage = std::make_unique<TempDatabase>();
        m_source = std::make_unique<ItemLocalDataSource>(m_storage->database());
    }

    void cleanup() {
        m_source.reset();
        m_storage.reset();
    }

    void storesItemsWithIdAndReadsThemBack() {
        const auto older = item("1", 100, "Older");
        const auto newer = item("2", 200, "Newer");
        settle(m_source->upsertItems({older, item(nullptr, 300, "Unsaved"), newer}));

        const auto items = settle(m_source->getItems(std::nullopt));
        QCOMPARE(items, (QList<ItemModel>{newer, older}));
    }

    void onlyUnsavedItemsWriteNothing() {
        settle(m_source->upsertItems({item(nullptr, 1, "Unsaved")}));
        QVERIFY(settle(m_source->getItems(std::nullopt)).isEmpty());
    }

    void filterReachesTheQuery() {
        settle(m_source->upsertItems({item("1", 100, "Cats"), item("2", 200, "Dogs")}));
        ItemsFilterModel filter;
        filter.searchQ = QStringLiteral("dog");
        const auto items = settle(m_source->getItems(filter));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().id, std::optional(QStringLiteral("2")));
    }

    void deletesAndClears() {
        settle(
            m_source->upsertItems({item("1", 100, "a"), item("2", 200, "b"), item("3", 300, "c")}));
        settle(m_source->hardDeleteItems({QStringLiteral("2")}));
        QCOMPARE(settle(m_source->getItems(std::nullopt)).size(), 2);
        settle(m_source->clearAll());
        QVERIFY(settle(m_source->getItems(std::nullopt)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestItemLocalDataSource)
#include "tst_item_local_data_source.moc"
