#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace brinka {

// The emojis a collection can take: a small built-in table in categories,
// searched by name, with the ones picked last kept in the preferences.
class EmojiCatalog : public QObject {
    Q_OBJECT
    // Each entry: { key, titleKey (a translation key), icon (an emoji) }.
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
    Q_PROPERTY(QStringList recent READ recent NOTIFY recentChanged)
public:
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

} // namespace brinka
