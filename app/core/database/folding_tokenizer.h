#pragma once

#include <QByteArrayView>
#include <functional>

struct sqlite3;

namespace brinka {

// The name of the full-text tokenizer that splits a text into words and
// folds each one as foldText does (tokenize = 'brinka_fold'): a query is
// folded by the same tokenizer, and each word keeps its place in the
// original text, so a snippet marks the words as they were written.
inline constexpr const char* kFoldingTokenizer = "brinka_fold";

// An auxiliary function of the indexes using it: first_match(table) is the
// position of the first word a MATCH found in the row (see wordStart).
inline constexpr const char* kFirstMatchFunction = "first_match";

// Registers the tokenizer and first_match on a connection. Returns false when the SQLite
// library has no FTS5.
bool registerFoldingTokenizer(sqlite3* db);

// One word of a text as the index takes it: folded, and where it stands in
// the UTF-8 text (bytes [start, end)). A stored word written with the
// Arabic article also stands without it, in the same place (`colocated`).
struct FoldedWord {
    QByteArrayView folded;
    int start = 0;
    int end = 0;
    bool colocated = false;
};

// Every word of `utf8` in order, as the tokenizer gives them to the index
// (`query`: as it gives a query's, without the forms behind the article);
// stops when `word` returns false.
void foldWords(QByteArrayView utf8, bool query, const std::function<bool(const FoldedWord&)>& word);

// Where the index's word number `position` (0 first, as the index counts
// them) begins in `utf8`, in bytes; -1 past the last word. Faster than
// foldWords: the words before it are only split, not folded.
[[nodiscard]] int wordStart(QByteArrayView utf8, int position);

} // namespace brinka
