#pragma once

#include "modules/items/data/item_model.h"
#include "modules/items/data/tag_use.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace brinka {

struct FileData;

// The rules of the link-capture views: which text is a link worth saving,
// what the item form's fields become, and which stored thumbnail an edit
// takes away.
namespace item_form {

// The address a user meant: "https://" before a host typed without a
// scheme ("example.com/page", "localhost:8080"); any other text trimmed.
[[nodiscard]] QString completedUrl(const QString& text);
// "" when valid (once completed), else the translation key of the URL
// field's error.
[[nodiscard]] QString urlError(const QString& text);
// Quick add saves only a text that parses as a URI with a scheme.
[[nodiscard]] bool isSavableUrl(const QString& text);
// The clipboard text to pre-fill quick add with: a web address, trimmed, or "".
[[nodiscard]] QString clipboardPrefill(const QString& clipboardText);
// The list with `entry` appended, trimmed; unchanged when it is empty or
// already there (exact comparison).
[[nodiscard]] QStringList withEntry(const QStringList& list, const QString& entry);

// What typing `text` into the tags field does to `tags`: each piece before a
// comma (or an Arabic comma) becomes a tag, trimmed; empty pieces, and tags
// the list holds already in any letter case, are left out. The piece after
// the last comma stays in the field, unless `finished` (Enter, or leaving
// the field) makes it a tag too.
struct TagInput {
    QStringList tags;
    QString rest;
};
[[nodiscard]] TagInput takeTags(const QStringList& tags, const QString& text, bool finished);

// The tags to offer for what the user is typing: the library's tags that
// start with `prefix` (trimmed; any letter case; all of them when empty),
// none already `chosen` (any letter case), the most used first, at most
// `limit`. Spellings that differ only in letter case are offered once, as
// most items write it.
[[nodiscard]] QStringList suggestTags(const QList<TagUse>& library, const QString& prefix,
                                      const QStringList& chosen, int limit);

// The saved thumbnail that saving `image` in place of `saved` takes away:
// the form's image was removed or replaced by another uploaded one. An
// image still uploading, or failed, keeps the saved one.
[[nodiscard]] std::optional<QString> removedThumbnail(const std::optional<QString>& saved,
                                                      const FileData& image);
} // namespace item_form

// The rules above for QML ("ItemForms").
class ItemFormRules : public QObject {
    Q_OBJECT
public:
    // The instance QML sees as its singleton.
    static ItemFormRules* create(QQmlEngine*, QJSEngine*);
    using QObject::QObject;
    Q_INVOKABLE [[nodiscard]] QString urlError(const QString& text) const {
        return item_form::urlError(text);
    }
    Q_INVOKABLE [[nodiscard]] QString completedUrl(const QString& text) const {
        return item_form::completedUrl(text);
    }
    Q_INVOKABLE [[nodiscard]] bool isSavableUrl(const QString& text) const {
        return item_form::isSavableUrl(text);
    }
    Q_INVOKABLE [[nodiscard]] QString clipboardPrefill(const QString& text) const {
        return item_form::clipboardPrefill(text);
    }
    // The clipboard's web address, or "".
    Q_INVOKABLE [[nodiscard]] QString clipboardUrl() const;
    Q_INVOKABLE [[nodiscard]] QStringList withEntry(const QStringList& list,
                                                    const QString& entry) const {
        return item_form::withEntry(list, entry);
    }
    // takeTags() as an object {tags, rest}.
    Q_INVOKABLE [[nodiscard]] QVariant takeTags(const QStringList& tags, const QString& text,
                                                   bool finished) const;
};

// QML's singleton "ItemForms": the one instance create() hands out, never
// one the engine constructs itself.
struct ItemFormRulesForeign {
    Q_GADGET
    QML_FOREIGN(brinka::ItemFormRules)
    QML_NAMED_ELEMENT(ItemForms)
    QML_SINGLETON
public:
    static ItemFormRules* create(QQmlEngine* qml, QJSEngine* js) {
        return ItemFormRules::create(qml, js);
    }
};

} // namespace brinka
