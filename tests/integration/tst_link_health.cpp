// Link health on the local backend: the migration's columns, a check one
// device writes reaching another through the delta and its Broken list, and
// the rules the columns keep (their values, their owner).

#include "modules/auth/data/profile_store.h"
#include "support/backend_fixture.h"

using namespace brinka;
using namespace brinka::testing;

class TestLinkHealth : public QObject {
    Q_OBJECT
    BackendEnv m_env;
    // The sync keeps its time in the preferences: a fresh file per test.
    std::unique_ptr<TempPreferences> m_prefs;

    static QList<ItemModel> brokenOf(ItemsDevice& device) {
        ItemsFilterModel broken;
        broken.itemCategory = ItemCategory::Broken;
        return device.localItems(broken);
    }

private slots:
    void initTestCase() { m_env = backendEnv(); }
    void init() { m_prefs = std::make_unique<TempPreferences>(); }
    void cleanup() { clearProfile(); }

    void aCheckReachesEveryDevice() {
        QString email;
        ItemsDevice first = firstDevice(m_env, &email);
        const auto rows = first.insertRows(2);
        ItemsDevice second = secondDevice(m_env, email);
        QVERIFY(settle(second.sync->full()));
        QVERIFY(brokenOf(second).isEmpty());

        ItemUpdate update;
        update.expectedUpdatedAt = rows.first().updatedAtExact;
        update.description = QStringLiteral("Filled from the page");
        const QDateTime checkedAt = QDateTime::currentDateTimeUtc();
        update.linkCheck = LinkCheck{QStringLiteral("gone"), checkedAt};
        QString id = *rows.first().id;
        const auto edited =
            settle(first.repository->editOnBackend(std::move(id), false, std::move(update)));
        QVERIFY(edited);
        QVERIFY(!edited->conflict);
        QCOMPARE(edited->item.linkStatus, QStringLiteral("gone"));
        QCOMPARE(edited->item.linkCheckedAt->toSecsSinceEpoch(), checkedAt.toSecsSinceEpoch());
        QCOMPARE(first.backendRow(*rows.first().id).value(QStringLiteral("link_status")),
                 QStringLiteral("gone"));
        // The other row was never checked: unknown on the backend.
        QVERIFY(first.backendRow(*rows.last().id).value(QStringLiteral("link_status")).isNull());

        QVERIFY(settle(second.sync->delta()));
        const auto broken = brokenOf(second);
        QCOMPARE(broken.size(), 1);
        QCOMPARE(broken.first().id, rows.first().id);
        QCOMPARE(broken.first().description, QStringLiteral("Filled from the page"));
        QVERIFY(broken.first().linkCheckedAt.has_value());
    }

    void theColumnsKeepTheirValuesAndTheirOwner() {
        ItemsDevice owner = firstDevice(m_env);
        const QString id = *owner.insertRows(1).first().id;
        // The query lives until the answer is in: one full expression.
        const auto setStatus = [](SupabaseClient& client, const QString& row,
                                  const QString& status) {
            return settle(client.from(QStringLiteral("items"))
                              .update(QJsonObject{{QStringLiteral("link_status"), status}})
                              .eq(QStringLiteral("id"), row)
                              .select(QStringLiteral("id"))
                              .execute());
        };
        bool refused = false;
        try {
            setStatus(*owner.test.client, id, QStringLiteral("maybe"));
        } catch (const std::exception&) {
            refused = true;
        }
        QVERIFY2(refused, "a status other than ok or gone was stored");

        // Another user's update reaches no row: row-level security hides it.
        TestClient stranger = signedUpClient(m_env, QStringLiteral("Stranger"));
        const QJsonValue touched = setStatus(*stranger.client, id, QStringLiteral("gone"));
        QVERIFY(touched.toArray().isEmpty());
        QVERIFY(owner.backendRow(id).value(QStringLiteral("link_status")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestLinkHealth)
#include "tst_link_health.moc"
