#pragma once

#include <QByteArrayView>

namespace brinka::article {

// What an element's class and id say about it. Both are cut into words at
// anything that is not a letter or digit ("share-bar", "related_posts" ->
// "share", "bar", ...) and the words are looked up as content-like
// ("article", "entry", ...) or chrome-like ("nav", "sidebar", ...).
struct NameHints {
    int weight = 0;        // +25 content-like, -25 chrome-like, 0 neither
    bool negative = false; // more chrome-like words than content-like ones (at least one)
    bool never = false;    // a word no article goes by (comments, share bars, related lists)
};

[[nodiscard]] NameHints nameHints(QByteArrayView className, QByteArrayView id);

// Whether an element named so is left out on every try: chrome-like, with a
// word no article goes by.
[[nodiscard]] inline bool neverArticle(const NameHints& hints) {
    return hints.negative && hints.never;
}

} // namespace brinka::article
