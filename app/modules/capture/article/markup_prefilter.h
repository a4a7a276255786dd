#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace brinka::article {

// What one pass over a page's markup keeps for the parser.
struct PrefilteredPage {
    QByteArray markup;
    QList<QByteArray> linkedData; // the text of each <script type="application/ld+json">
};

struct PrefilterLimits {
    qsizetype maxBytes = 5 * 1024 * 1024; // the rest of a longer page is not read
    int maxDepth = 256;                   // open elements kept; deeper tags are dropped
    int maxAttributes = 256;              // per tag; the rest are dropped
    int maxPageAttributes = 200'000;      // in all; past them tags keep none
};

// Reads the page the way an HTML tokenizer does (tags, quoted attribute
// values, comments, raw text elements) and copies it without what never
// becomes article text: comments, scripts, styles, inline SVG, iframes, the
// page's chrome (navigation, asides, footers, and elements named as comments,
// share bars or related lists), form controls, and the attributes the
// article is not read from (event handlers among them). It
// also bounds what the parser has to build: tags past `maxDepth` open
// elements and attributes past `maxAttributes` in one tag (or past
// `maxPageAttributes` in the page) are left out (their text stays), so hostile
// nesting or attribute floods cost linear time and bounded memory.
[[nodiscard]] PrefilteredPage prefilterMarkup(QByteArrayView page, const PrefilterLimits& limits = {});

} // namespace brinka::article
