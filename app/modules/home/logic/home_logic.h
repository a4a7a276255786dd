#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brinka {

class AuthCubit;
class AuthRepo;
class ConfigsCubit;
class LinkEnrichment;
class CollectionCubit;
class ItemsCubit;

// What the home page sets going: the session check, the pinned collections,
// the first load of the library, and a reload of the items whenever their
// filter changes.
class HomeLogic : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool libraryStarted READ libraryStarted NOTIFY libraryStartedChanged)
public:
    // Without state holders: the registry's.
    explicit HomeLogic(QObject* parent = nullptr);
    HomeLogic(ItemsCubit* items, CollectionCubit* collections, QObject* parent = nullptr);

    [[nodiscard]] bool libraryStarted() const { return m_libraryStarted; }

    // On opening the page: checks the session and asks for the pinned
    // collections.
    Q_INVOKABLE void start();
    // As the page is made (or once it is on top): the start filter (the
    // collection of interest, every category, no search), a load, and from
    // then on a new load after every change of the filter; the check of
    // unchecked links once the first rows are read.
    Q_INVOKABLE void startLibrary();

    // Made by a page that is the router's top: its library starts at once,
    // so that the first page is read while the rest of the window is made
    // and the first frame shows rows. Under another page it waits for
    // startLibrary().
    void classBegin() override;
    void componentComplete() override {}

signals:
    void libraryStartedChanged();

private:
    [[nodiscard]] ItemsCubit* items() const;
    [[nodiscard]] CollectionCubit* collections() const;

    QPointer<ItemsCubit> m_items;
    QPointer<CollectionCubit> m_collections;
    QPointer<AuthCubit> m_auth;
    // Taken from the registry when the page is made (absent in view tests).
    std::shared_ptr<AuthRepo> m_authRepo;
    std::shared_ptr<ConfigsCubit> m_configs;
    std::shared_ptr<LinkEnrichment> m_checks;
    bool m_libraryStarted = false;
};

} // namespace brinka
