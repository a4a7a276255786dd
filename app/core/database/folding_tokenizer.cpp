#include "core/database/folding_tokenizer.h"

#include "core/helpers/text_folding.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstring>
#include <sqlite3.h>

namespace brinka {

namespace {

// foldText of each character below U+0700 (ASCII, the Latin letters with
// their accents, the combining marks, Greek, Cyrillic, Arabic), worked out
// once: folding a word character by character gives what foldText gives
// the whole word (the decomposition is per character, the marks go).
struct FoldedCharacter {
    char bytes[15] = {};
    signed char size = 0; // -1: longer than the table keeps
    bool word = false;
};
constexpr char32_t kTableEnd = 0x0700;

const std::array<FoldedCharacter, kTableEnd>& foldTable() {
    static const auto table = [] {
        std::array<FoldedCharacter, kTableEnd> t{};
        for (char32_t c = 0; c < kTableEnd; ++c) {
            const QByteArray folded = foldText(QString::fromUcs4(&c, 1)).toUtf8();
            auto& entry = t[c];
            entry.word = isWordCharacter(c);
            if (folded.size() > qsizetype(sizeof entry.bytes)) {
                entry.size = -1;
                continue;
            }
            std::memcpy(entry.bytes, folded.constData(), size_t(folded.size()));
            entry.size = static_cast<signed char>(folded.size());
        }
        return t;
    }();
    return table;
}

// One UTF-8 character at `text[*at]` (a malformed byte reads as U+FFFD, so a
// broken text still splits and never loops); *at moves past it.
char32_t nextCharacter(const unsigned char* text, int size, int* at) {
    const unsigned char lead = text[*at];
    if (lead < 0x80) {
        ++*at;
        return lead;
    }
    int length = 0;
    char32_t c = 0;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        c = lead & 0x07;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xC0 && lead < 0xE0) {
        length = 2;
        c = lead & 0x1F;
    } else {
        ++*at;
        return 0xFFFD;
    }
    if (*at + length > size) {
        ++*at;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = text[*at + i];
        if ((next & 0xC0) != 0x80) {
            ++*at;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    *at += length;
    return c;
}

bool isWord(const std::array<FoldedCharacter, kTableEnd>& table, char32_t c) {
    return c < kTableEnd ? table[c].word : isWordCharacter(c);
}

// The Arabic definite article, alone or behind a one-letter conjunction or
// preposition (و ب ف ك, and لل for ل + ال), folded: a word written with it
// is found by the word without it too.
const QByteArrayView kArticles[] = {
    "\xd9\x88\xd8\xa7\xd9\x84", // وال
    "\xd8\xa8\xd8\xa7\xd9\x84", // بال
    "\xd9\x81\xd8\xa7\xd9\x84", // فال
    "\xd9\x83\xd8\xa7\xd9\x84", // كال
    "\xd8\xa7\xd9\x84",         // ال
    "\xd9\x84\xd9\x84",         // لل
};
// What is left of a word behind its article must be a word of its own
// (two letters or more, two bytes each).
constexpr qsizetype kMinStemBytes = 4;

// The word text[start, end) folded into `out`.
void foldWord(const char* text, int start, int end, QByteArray& out) {
    out.clear();
    const auto& table = foldTable();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int at = start;
    while (at < end) {
        const char32_t c = nextCharacter(bytes, end, &at);
        if (c >= kTableEnd || table[c].size < 0) {
            // Another script: the whole word through foldText.
            out = foldText(QString::fromUtf8(text + start, end - start)).toUtf8();
            return;
        }
        out.append(table[c].bytes, table[c].size);
    }
}

} // namespace

void foldWords(QByteArrayView utf8, bool query,
               const std::function<bool(const FoldedWord&)>& word) {
    const char* input = utf8.data();
    const int size = int(utf8.size());
    const auto* text = reinterpret_cast<const unsigned char*>(input);
    const auto& table = foldTable();
    QByteArray folded;
    int at = 0;
    while (at < size) {
        // Skip to the next word.
        int start = at;
        bool found = false;
        while (at < size) {
            start = at;
            if (isWord(table, nextCharacter(text, size, &at))) {
                found = true;
                break;
            }
        }
        if (!found)
            break;
        int end = at;
        while (at < size) {
            if (!isWord(table, nextCharacter(text, size, &at)))
                break;
            end = at;
        }
        at = end;
        foldWord(input, start, end, folded);
        if (folded.isEmpty())
            continue; // only marks
        if (!word({folded, start, end, false}))
            return;
        if (query || static_cast<unsigned char>(folded[0]) < 0x80)
            continue;
        // The stored words also stand without their article, in the same
        // place; a query keeps the words it was given.
        for (const QByteArrayView article : kArticles) {
            if (!QByteArrayView(folded).startsWith(article) ||
                folded.size() - article.size() < kMinStemBytes)
                continue;
            const QByteArrayView stem = QByteArrayView(folded).sliced(article.size());
            if (!word({stem, start, end, true}))
                return;
            // وال also stands as ال.
            if (article.size() == 6 && !word({QByteArrayView(folded).sliced(2), start, end, true}))
                return;
            break;
        }
    }
}

int wordStart(QByteArrayView utf8, int position) {
    const char* input = utf8.data();
    const int size = int(utf8.size());
    const auto* text = reinterpret_cast<const unsigned char*>(input);
    const auto& table = foldTable();
    QByteArray folded;
    int at = 0;
    int index = 0;
    while (at < size) {
        int start = at;
        bool found = false;
        while (at < size) {
            start = at;
            if (isWord(table, nextCharacter(text, size, &at))) {
                found = true;
                break;
            }
        }
        if (!found)
            break;
        // A word the index skips folds to nothing: only marks.
        bool counted = false;
        bool other = false;
        int end = start;
        at = start;
        while (at < size) {
            const int before = at;
            const char32_t c = nextCharacter(text, size, &at);
            if (!isWord(table, c)) {
                at = before;
                break;
            }
            end = at;
            if (c >= kTableEnd || table[c].size < 0)
                other = true;
            else if (table[c].size > 0)
                counted = true;
        }
        if (other && !counted) {
            foldWord(input, start, end, folded);
            counted = !folded.isEmpty();
        }
        if (!counted)
            continue;
        if (index == position)
            return start;
        ++index;
    }
    return -1;
}

namespace {

// The position of the first match of a query in the row's text, as the
// index counts words (see wordStart); -1 without one.
void firstMatch(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* result, int,
                sqlite3_value**) {
    int count = 0;
    if (api->xInstCount(fts, &count) != SQLITE_OK || count == 0) {
        sqlite3_result_int(result, -1);
        return;
    }
    int first = -1;
    for (int i = 0; i < count; ++i) {
        int phrase = 0;
        int column = 0;
        int offset = 0;
        if (api->xInst(fts, i, &phrase, &column, &offset) == SQLITE_OK &&
            (first < 0 || offset < first))
            first = offset;
    }
    sqlite3_result_int(result, first);
}

// The tokenizer keeps no state; FTS5 still wants an instance per table.
struct FoldingTokenizer {};

int createTokenizer(void*, const char**, int, Fts5Tokenizer** out) {
    *out = reinterpret_cast<Fts5Tokenizer*>(new FoldingTokenizer);
    return SQLITE_OK;
}

void deleteTokenizer(Fts5Tokenizer* tokenizer) {
    delete reinterpret_cast<FoldingTokenizer*>(tokenizer);
}

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

int tokenize(Fts5Tokenizer*, void* context, int flags, const char* input, int size,
             TokenCallback token) {
    int rc = SQLITE_OK;
    foldWords(QByteArrayView(input, size), (flags & FTS5_TOKENIZE_QUERY) != 0,
              [&](const FoldedWord& w) {
                  rc = token(context, w.colocated ? FTS5_TOKEN_COLOCATED : 0, w.folded.data(),
                             int(w.folded.size()), w.start, w.end);
                  return rc == SQLITE_OK;
              });
    return rc;
}

fts5_api* fts5Of(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_bind_pointer(statement, 1, reinterpret_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

} // namespace

bool registerFoldingTokenizer(sqlite3* db) {
    fts5_api* api = fts5Of(db);
    if (!api)
        return false;
    fts5_tokenizer methods{createTokenizer, deleteTokenizer, tokenize};
    return api->xCreateTokenizer(api, kFoldingTokenizer, nullptr, &methods, nullptr) == SQLITE_OK &&
           api->xCreateFunction(api, kFirstMatchFunction, nullptr, firstMatch, nullptr) ==
               SQLITE_OK;
}

} // namespace brinka
