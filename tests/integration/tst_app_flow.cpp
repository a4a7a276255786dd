// The real app against the local backend, driven through its pages: a first
// start opens onboarding; a new user registers, lands on the home page, signs
// out and signs in again. In that first session, links moved and added into a
// new collection show on its page at once.

#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/sync/local_mirror_guard.h"
#include "core/ui/qml_registration.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/collections/logic/collection_list_model.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/items/logic/items_list_model.h"
#include "modules/auth/data/profile_store.h"
#include "shell/qml_engine.h"
#include "shell/setup_di.h"
#include "support/backend_fixture.h"
#include "support/qml_script_errors.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

using namespace brinka;
using namespace brinka::testing;

class TestAppFlow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::shared_ptr<SupabaseClient> m_client;
    QStringList m_scriptErrors;

    // Null when the QML failed to load, as there is then no root object; initTestCase() checks
    // this before any other helper uses the window.
    QQuickWindow* window() const {
        return qobject_cast<QQuickWindow*>(m_engine->rootObjects().value(0));
    }

    // The named item on the page currently shown: the visible one, searched
    // through the visual tree (pages are not QObject children of the window).
    static QQuickItem* findVisible(QQuickItem* from, const QString& name) {
        // An item in Qt Quick counts as visible only if its parents are, so a hidden page can be
        // skipped with everything in it. This matters because names such as emailField occur on
        // more than one page.
        if (!from->isVisible())
            return nullptr;
        if (from->objectName() == name)
            return from;
        for (auto* child : from->childItems()) {
            if (auto* found = findVisible(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem* item(const QString& name) const {
        return findVisible(window()->contentItem(), name);
    }

    // A page stack in a transition: the page coming in takes no input yet.
    bool stackBusy() const {
        // Without a visible page stack there is no transition to wait for, and the answer is
        // false.
        auto* stack = findVisible(window()->contentItem(), QStringLiteral("pageStack"));
        return stack && stack->property("busy").toBool();
    }

    // Presses a control: through its clicked signal when it has one, else
    // with a mouse click on its middle.
    bool press(const QString& name) {
        auto* control = item(name);
        if (!control)
            return false;
        // The lookup wants the exact signature without arguments, as buttons have it. A
        // MouseArea's clicked carries an event, so it does not match and gets a real mouse click.
        // Invoking the signal ignores the control's position and whatever lies over it.
        if (control->metaObject()->indexOfMethod("clicked()") >= 0)
            return QMetaObject::invokeMethod(control, "clicked");
        const QPointF middle =
            control->mapToScene(QPointF(control->width() / 2, control->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, middle.toPoint());
        // True means that the click was sent, not that something reacted to it; callers check the
        // effect themselves.
        return true;
    }

    // Sets the text as a whole, without key events or focus. False when no visible item has the
    // name or it has no text property.
    bool type(const QString& name, const QString& text) {
        auto* field = item(name);
        return field && field->setProperty("text", text);
    }

    // Three links saved on the home page, moved into a new collection, and a
    // fourth added into it from its page: the page lists all four.
    void fillANewCollection() {
        auto items = sl().getShared<ItemsCubit>();
        auto collections = sl().getShared<CollectionCubit>();
        QStringList ids;
        for (int i = 1; i <= 3; ++i) {
            const QString url = QStringLiteral("http://127.0.0.1:9/page-%1").arg(i);
            items->addItemFromUrlIn(QVariant(), url);
            QTRY_VERIFY_WITH_TIMEOUT(items->items()->count() == i, 15000);
        }
        for (const auto& row : items->items()->items())
            ids.append(*row.id);

        collections->addCollection(QStringLiteral("Reading"));
        auto* roots = collections->rootCollections();
        QTRY_VERIFY_WITH_TIMEOUT(roots->count() == 1, 15000);
        // The backend's id once the collection was sent.
        QTRY_VERIFY_WITH_TIMEOUT(roots->get(0).value<CollectionValue>().collectionId() > 0, 15000);
        const qint64 id = roots->get(0).value<CollectionValue>().collectionId();
        items->bulkUpdateCollection(ids, QVariant(id));
        QTRY_VERIFY_WITH_TIMEOUT(items->postItemStatus() == UiStatusNs::UiStatus::success, 15000);

        AppRouter::instance().go(AppRouter::instance().collectionDetailsRoute(id));
        QTRY_COMPARE_WITH_TIMEOUT(items->parentId(), QVariant(id), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(items->items()->total(), 3, 15000);
        QVERIFY(!item(QStringLiteral("itemsEmptyState")));

        items->addItemFromUrlIn(roots->get(0), QStringLiteral("http://127.0.0.1:9/page-4"));
        QTRY_COMPARE_WITH_TIMEOUT(items->items()->total(), 4, 15000);
        AppRouter::instance().go(QStringLiteral("/home"));
        QTRY_COMPARE(AppRouter::instance().location(), QStringLiteral("/home"));
        // Chosen in the sidebar, it narrows the home page's list the same.
        collections->openCollection(roots->get(0));
        QTRY_COMPARE_WITH_TIMEOUT(items->parentId(), QVariant(id), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(items->items()->total(), 4, 15000);
    }

private slots:
    void initTestCase() {
        const auto env = backendEnv();
        qputenv("BRINKA_DATA_DIR", m_dir.path().toUtf8());
        CacheHelper::initAt(m_dir.filePath(QStringLiteral("preferences.json")));
        AppEnv::set(EnvFile{QStringLiteral("test"),
                            {{QStringLiteral("SUPABASE_URL"), env.url},
                             {QStringLiteral("SUPABASE_ANON_KEY"), env.anonKey}}});
        m_client = std::make_shared<SupabaseClient>(
            env.url, env.anonKey,
            std::make_unique<FileSessionStore>(m_dir.filePath(QStringLiteral("session.json"))));
        settle(m_client->initialize());
        setupDI(m_client);
        (void)sl().get<LocalMirrorGuard>();

        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        setupQmlEngine(*m_engine);
        connect(m_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError>& all) {
            for (const auto& warning : all) {
                if (isScriptError(warning.toString()))
                    m_scriptErrors.append(warning.toString());
            }
        });
        AppRouter::instance().start(QStringLiteral("/home"));
        m_engine->load(QUrl(QStringLiteral("qrc:/Brinka/App/AppEntry.qml")));
        QVERIFY(window());
    }

    void cleanupTestCase() {
        m_engine.reset();
        QVERIFY2(m_scriptErrors.isEmpty(), qPrintable(m_scriptErrors.join(QLatin1Char('\n'))));
    }

    void registerSignOutAndSignIn() {
        auto& router = AppRouter::instance();
        // First start: onboarding, whatever was asked for.
        QTRY_COMPARE(router.location(), QStringLiteral("/onboarding"));
        QTRY_VERIFY(item(QStringLiteral("getStartedButton")));
        QVERIFY(press(QStringLiteral("getStartedButton")));
        QTRY_COMPARE(router.location(), QStringLiteral("/register"));
        QCOMPARE(CacheHelper::getData(prefs::firstLaunch), QVariant(false));

        const QString email = uniqueEmail(QStringLiteral("flow"));
        QTRY_VERIFY(item(QStringLiteral("fullNameField")));
        QVERIFY(type(QStringLiteral("fullNameField"), QStringLiteral("Ada Lovelace")));
        QVERIFY(
            type(QStringLiteral("emailField"), QStringLiteral("  ") + email + QStringLiteral(" ")));
        QVERIFY(type(QStringLiteral("passwordField"), QStringLiteral("secret-password")));
        QVERIFY(press(QStringLiteral("registerButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/home"), 15000);
        QVERIFY(m_client->currentSession());
        QCOMPARE(m_client->currentUser()->email, email);
        fillANewCollection();
        if (QTest::currentTestFailed())
            return;

        // Sign out from the profile menu (or the page itself), confirming.
        QTRY_VERIFY(item(QStringLiteral("profileMenuButton")) ||
                    item(QStringLiteral("signOutButton")));
        QTRY_VERIFY(!stackBusy());
        if (item(QStringLiteral("profileMenuButton")))
            QVERIFY(press(QStringLiteral("profileMenuButton")));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("signOutButton")), 10000);
        QVERIFY(press(QStringLiteral("signOutButton")));
        QTRY_VERIFY(item(QStringLiteral("actionButton")));
        QVERIFY(press(QStringLiteral("actionButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 15000);
        QVERIFY(!m_client->currentSession());
        QVERIFY(!currentProfile());

        QTRY_VERIFY(item(QStringLiteral("loginButton")));
        QTRY_VERIFY(!stackBusy());
        QVERIFY(type(QStringLiteral("emailField"), email));
        QVERIFY(type(QStringLiteral("passwordField"), QStringLiteral("secret-password")));
        QVERIFY(press(QStringLiteral("loginButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/home"), 15000);
        QTRY_VERIFY(currentProfile().has_value());
        QCOMPARE(currentProfile()->email, email);
    }
};

// Needs a GUI application, since a real window is shown and clicked.
QTEST_MAIN(TestAppFlow)
#include "tst_app_flow.moc"
