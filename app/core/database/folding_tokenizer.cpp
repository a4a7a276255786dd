#include "core/database/folding_tokenizer.h"

#include "core/helpers/text_folding.h"

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace brinka {

namespace {

// The tokenizer keeps no state; FTS5 still wants an instance per table.
struct FoldingTokenizer {
    QByteArray scratch;
};

int createTokenizer(void*, const char**, int, Fts5Tokenizer** out) {
    *out = reinterpret_cast<Fts5Tokenizer*>(new FoldingTokenizer);
    return SQLITE_OK;
}

void deleteTokenizer(Fts5Tokenizer* tokenizer) {
    delete reinterpret_cast<FoldingTokenizer*>(tokenizer);
}

// One UTF-8 character at `text[*at]` (a malformed byte reads as itself, so a
// broken text still splits and never loops); *at moves past it.
char32_t nextCharacter(const unsigned char* text, int size, int* at) {
    const unsigned char lead = text[*at];
    int length = 1;
    char32_t c = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        c = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        c = lead & 0x1F;
    }
    if (length > 1) {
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
    }
    *at += length;
    return c;
}

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

// The Arabic definite article, alone or behind a one-letter conjunction or
// preposition (و ب ف ك, and لل for ل + ال), folded: a word written with it
// is found by the word without it too.
const QByteArray kArticles[] = {
    QByteArray("\xd9\x88\xd8\xa7\xd9\x84"), // وال
    QByteArray("\xd8\xa8\xd8\xa7\xd9\x84"), // بال
    QByteArray("\xd9\x81\xd8\xa7\xd9\x84"), // فال
    QByteArray("\xd9\x83\xd8\xa7\xd9\x84"), // كال
    QByteArray("\xd8\xa7\xd9\x84"),           // ال
    QByteArray("\xd9\x84\xd9\x84"),           // لل
};
// What is left of a word behind its article must be a word of its own
// (two letters or more, two bytes each).
constexpr int kMinStemBytes = 4;

int tokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char* input, int size,
             TokenCallback token) {
    auto* self = reinterpret_cast<FoldingTokenizer*>(tokenizer);
    const auto* text = reinterpret_cast<const unsigned char*>(input);
    int at = 0;
    while (at < size) {
        // Skip to the next word.
        int start = at;
        char32_t c = 0;
        while (at < size) {
            start = at;
            c = nextCharacter(text, size, &at);
            if (isWordCharacter(c))
                break;
        }
        if (!isWordCharacter(c))
            break;
        bool ascii = c < 0x80;
        int end = at;
        while (at < size) {
            const int before = at;
            const char32_t next = nextCharacter(text, size, &at);
            if (!isWordCharacter(next)) {
                at = before;
                break;
            }
            ascii = ascii && next < 0x80;
            end = at;
        }
        at = end;
        QByteArray& folded = self->scratch;
        if (ascii) {
            folded = QByteArray(input + start, end - start).toLower();
        } else {
            folded = foldText(QString::fromUtf8(input + start, end - start)).toUtf8();
            if (folded.isEmpty())
                continue; // only marks
        }
        int rc = token(context, 0, folded.constData(), int(folded.size()), start, end);
        if (rc != SQLITE_OK)
            return rc;
        // The stored words also stand without their article, in the same
        // place; a query keeps the words it was given.
        if (ascii || (flags & FTS5_TOKENIZE_QUERY))
            continue;
        for (const QByteArray& article : kArticles) {
            if (!folded.startsWith(article) || folded.size() - article.size() < kMinStemBytes)
                continue;
            rc = token(context, FTS5_TOKEN_COLOCATED, folded.constData() + article.size(),
                       int(folded.size() - article.size()), start, end);
            // وال also stands as ال.
            if (rc == SQLITE_OK && article.size() == 6)
                rc = token(context, FTS5_TOKEN_COLOCATED, folded.constData() + 2,
                           int(folded.size() - 2), start, end);
            if (rc != SQLITE_OK)
                return rc;
            break;
        }
    }
    return SQLITE_OK;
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
    return api->xCreateTokenizer(api, kFoldingTokenizer, nullptr, &methods, nullptr) == SQLITE_OK;
}

} // namespace brinka
