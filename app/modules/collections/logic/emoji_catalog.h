#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brinka {

// The emojis a collection can take: a small built-in table in categories,
// searched by name, with the ones picked last kept in the preferences.
class EmojiCatalog : public QObject {
    Q_OBJECT
    // Each entry: { key, titleKey (a translation key), icon (an emoji) }.
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
    Q_PROPERTY(QStringList recent READ recent NOTIFY recentChanged)
public:
    // The instance QML sees as its singleton.
    static EmojiCatalog* create(QQmlEngine*, QJSEngine*);
    // The preference holding the recent emojis, newest first.
    static constexpr const char* recentKey = "recent_emojis";
    static constexpr int recentLimit = 24;

    explicit EmojiCatalog(QObject* parent = nullptr);

    [[nodiscard]] QVariantList categories() const;
    [[nodiscard]] QStringList recent() const { return m_recent; }

    // The emojis of one category in display order; empty for an unknown key.
    Q_INVOKABLE [[nodiscard]] QStringList emojisOf(const QString& categoryKey) const;
    // Emojis whose name has a word starting with each word of `query`
    // (case-insensitive), in table order; empty for a blank query.
    Q_INVOKABLE [[nodiscard]] QStringList search(const QString& query) const;
    // Puts `emoji` first among the recent ones and saves the list.
    Q_INVOKABLE void remember(const QString& emoji);

signals:
    void recentChanged();

private:
    QStringList m_recent;
};

// QML's singleton "EmojiCatalog": the one instance create() hands out, never
// one the engine constructs itself.
struct EmojiCatalogForeign {
    Q_GADGET
    QML_FOREIGN(brinka::EmojiCatalog)
    QML_NAMED_ELEMENT(EmojiCatalog)
    QML_SINGLETON
public:
    static EmojiCatalog* create(QQmlEngine* qml, QJSEngine* js) {
        return EmojiCatalog::create(qml, js);
    }
};

} // namespace brinka
