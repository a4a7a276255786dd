// Links saved twice: the lookup behind the warning of quick add and the item
// form, the form stopping before a duplicate, and the Duplicates view's
// groups and "keep this one", over a real SQLite file filled by the sync,
// with the backend replaced by an in-memory double.

#include "core/di/service_registry.h"
#include "core/helpers/helpers.h"
#include "items/fake_item_remote.h"
#include "modules/items/logic/duplicate_check.h"
#include "modules/items/logic/item_form_backend.h"
#include "modules/transfer/logic/duplicates_model.h"
#include "support/items_flow.h"
#include "support/temp_storage.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace brinka;
using namespace brinka::testing;

namespace {

ItemModel saved(int id, const QString& url, qint64 createdSecs,
                const std::optional<QString>& collection = std::nullopt) {
    ItemModel item = FakeItemRemote::row(id, createdSecs);
    item.url = url;
    if (collection) {
        CollectionModel folder;
        folder.id = 100 + id;
        folder.name = *collection;
        item.collection = folder;
    }
    return item;
}

// 2030-03-04 and 2030-01-01, noon UTC.
constexpr qint64 kMarch = 1898856000;
constexpr qint64 kJanuary = 1893499200;

} // namespace

class TestDuplicates : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempPreferences> m_prefs;
    std::unique_ptr<TempDatabase> m_storage;
    std::unique_ptr<ItemsFlow<FakeItemRemote>> m_flow;

    FakeItemRemote& remote() { return *m_flow->remote; }
    ItemsCubit& cubit() { return *m_flow->cubit; }

    // The backend holds `rows`; the first sync brings them to the mirror.
    void library(const QList<ItemModel>& rows) {
        remote().rows = rows;
        settle(cubit().initTask());
        QCOMPARE(m_flow->localItems().size(), rows.size());
    }

    QStringList mirrorIds() {
        QStringList ids;
        for (const auto& item : m_flow->localItems())
            ids.append(*item.id);
        ids.sort();
        return ids;
    }

private slots:
    void init() {
        m_prefs = std::make_unique<TempPreferences>();
        m_storage = std::make_unique<TempDatabase>();
        m_flow = std::make_unique<ItemsFlow<FakeItemRemote>>(std::make_shared<FakeItemRemote>(),
                                                             m_storage->database());
    }

    void cleanup() {
        remote().pages.open();
        m_flow->finish();
        m_flow.reset();
        m_storage.reset();
        m_prefs.reset();
    }

    // What the warning says: the saved item, its collection and its day.
    void lookup_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("exceptId");
        QTest::addColumn<QString>("foundId");
        QTest::addColumn<QString>("collectionName");

        QTest::newRow("same address") << "https://example.com/article"
                                      << ""
                                      << "1"
                                      << "Reading";
        QTest::newRow("written otherwise")
            << "  HTTPS://Example.com:443/article/?utm_source=mail#top"
            << ""
            << "1"
            << "Reading";
        QTest::newRow("unsorted item") << "https://example.com/other"
                                       << ""
                                       << "2"
                                       << "";
        QTest::newRow("newest of two") << "https://twice.example/x"
                                       << ""
                                       << "4"
                                       << "";
        QTest::newRow("another path") << "https://example.com/articles"
                                      << ""
                                      << ""
                                      << "";
        QTest::newRow("another parameter") << "https://example.com/article?page=2"
                                           << ""
                                           << ""
                                           << "";
        QTest::newRow("the edited item itself") << "https://example.com/article"
                                                << "1"
                                                << ""
                                                << "";
        QTest::newRow("the edited item's twin") << "https://twice.example/x"
                                                << "4"
                                                << "3"
                                                << "";
    }

    void lookup() {
        QFETCH(QString, url);
        QFETCH(QString, exceptId);
        QFETCH(QString, foundId);
        QFETCH(QString, collectionName);
        library({saved(1, QStringLiteral("https://example.com/article"), kMarch,
                       QStringLiteral("Reading")),
                 saved(2, QStringLiteral("https://example.com/other"), kJanuary),
                 saved(3, QStringLiteral("https://twice.example/x/"), kJanuary),
                 saved(4, QStringLiteral("https://TWICE.example/x"), kMarch)});

        DuplicateCheck check;
        check.setItems(&cubit());
        QSignalSpy checked(&check, &DuplicateCheck::checked);
        const bool found = settle(check.checkTask(url, exceptId));

        QCOMPARE(found, !foundId.isEmpty());
        QCOMPARE(checked.size(), 1);
        QCOMPARE(checked.first().first().toBool(), found);
        QCOMPARE(check.found(), found);
        QCOMPARE(check.itemId(), foundId);
        QCOMPARE(check.collectionName(), collectionName);
        if (found) {
            const auto& item = *check.foundItem();
            QCOMPARE(check.savedOn(), Helpers::toddMMMyy(item.createdAt->toLocalTime()));
            QCOMPARE(check.item().value(QStringLiteral("id")).toString(), foundId);
        } else {
            QVERIFY(check.savedOn().isEmpty());
        }
    }

    // A new item's link, and an edit that changes the address, are looked
    // up first: nothing is sent until the user saves anyway. An edit that
    // keeps the address is not held up by the item's own row.
    void formStopsBeforeADuplicate() {
        library({saved(1, QStringLiteral("https://example.com/article"), kMarch,
                       QStringLiteral("Reading")),
                 saved(2, QStringLiteral("https://example.com/other"), kJanuary)});

        ItemFormBackend form;
        form.setItems(&cubit());
        QSignalSpy duplicate(&form, &ItemFormBackend::duplicateFound);
        QSignalSpy saved(&form, &ItemFormBackend::saved);
        form.setProperty("url", QStringLiteral("https://example.com/article/"));
        settle(form.saveTask());
        QCOMPARE(duplicate.size(), 1);
        QCOMPARE(saved.size(), 0);
        QVERIFY(!form.saving());
        QCOMPARE(form.duplicate()->itemId(), QStringLiteral("1"));
        QCOMPARE(remote().rows.size(), 2);

        // Another link takes the warning away.
        form.setProperty("url", QStringLiteral("https://example.com/article?page=2"));
        QVERIFY(!form.duplicate()->found());
        form.setProperty("url", QStringLiteral("https://example.com/article/"));

        QVERIFY(form.saveAnyway());
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(duplicate.size(), 1);
        // Saved on the device at once; the outbox sends it a moment later.
        QTRY_COMPARE(remote().rows.size(), 3);
        QCOMPARE(remote().rows.last().url, QStringLiteral("https://example.com/article/"));

        // Editing item 2 without touching its address saves at once.
        ItemFormBackend edit;
        edit.setItems(&cubit());
        edit.setItemId(QStringLiteral("2"));
        edit.fill(*cubit().shownItem(QStringLiteral("2")));
        QSignalSpy editDuplicate(&edit, &ItemFormBackend::duplicateFound);
        QSignalSpy editSaved(&edit, &ItemFormBackend::saved);
        edit.setProperty("title", QStringLiteral("Renamed"));
        settle(edit.saveTask());
        QCOMPARE(editSaved.size(), 1);
        QCOMPARE(editDuplicate.size(), 0);

        // Moving it onto item 1's address is warned about.
        edit.setProperty("url", QStringLiteral("https://example.com/article"));
        settle(edit.saveTask());
        QCOMPARE(editDuplicate.size(), 1);
        QCOMPARE(editSaved.size(), 1);
        // Item 1 is newer than the copy saved anyway (the backend's clock says
        // January).
        QCOMPARE(edit.duplicate()->itemId(), QStringLiteral("1"));
    }

    // The groups, newest first within a group, and "keep this one"
    // deleting the others of its group and nothing else.
    void keepOneDeletesTheOthersOfItsGroupOnly() {
        library({saved(1, QStringLiteral("https://a.example/page"), 1000),
                 saved(2, QStringLiteral("https://A.example/page/"), 3000),
                 saved(3, QStringLiteral("https://a.example/page?utm_medium=x"), 2000),
                 saved(4, QStringLiteral("https://b.example"), 1500),
                 saved(5, QStringLiteral("https://b.example/#top"), 1200),
                 saved(6, QStringLiteral("https://c.example/only"), 4000),
                 saved(7, QStringLiteral("https://a.example/page?id=1"), 5000)});

        DuplicatesModel model;
        QAbstractItemModelTester tester(&model);
        model.setItems(&cubit());
        settle(model.reloadTask());
        QCOMPARE(model.groupCount(), 2);
        QStringList order;
        for (int row = 0; row < model.count(); ++row)
            order.append(model.index(row).data(DuplicatesModel::IdRole).toString());
        QCOMPARE(order, (QStringList{"2", "3", "1", "4", "5"}));
        QCOMPARE(model.index(0).data(DuplicatesModel::GroupRole).toString(),
                 QStringLiteral("https://a.example/page"));

        QVERIFY(settle(model.keepOneTask(QStringLiteral("3"))));
        QCOMPARE(mirrorIds(), (QStringList{"3", "4", "5", "6", "7"}));
        QCOMPARE(model.groupCount(), 1);
        QCOMPARE(model.count(), 2);
        m_flow->sendWaiting();
        QCOMPARE(remote().bulkDeletes.size(), 1);
        QStringList deleted = remote().bulkDeletes.first();
        deleted.sort();
        QCOMPARE(deleted, (QStringList{"1", "2"}));

        // A delete the backend refuses waits with its error; discarding it
        // brings the rows back as the backend has them.
        remote().failChanges = true;
        QVERIFY(settle(model.keepOneTask(QStringLiteral("4"))));
        QCOMPARE(mirrorIds(), (QStringList{"3", "4", "6", "7"}));
        m_flow->sendWaiting();
        Outbox& outbox = m_flow->repository->outbox();
        QCOMPARE(outbox.refused().size(), 1);
        remote().failChanges = false;
        settle(outbox.discardTask(outbox.refused().first().toMap().value("seq").toLongLong()));
        QCOMPARE(mirrorIds(), (QStringList{"3", "4", "5", "6", "7"}));

        // An item with no twin deletes nothing.
        QVERIFY(!settle(model.keepOneTask(QStringLiteral("6"))));
        m_flow->sendWaiting();
        QCOMPARE(remote().bulkDeletes.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDuplicates)
#include "tst_duplicates.moc"
