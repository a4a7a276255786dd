#pragma once

struct sqlite3;

namespace brinka {

// The name of the full-text tokenizer that splits a text into words and
// folds each one as foldText does (tokenize = 'brinka_fold'): a query is
// folded by the same tokenizer, and each word keeps its place in the
// original text, so a snippet marks the words as they were written.
inline constexpr const char* kFoldingTokenizer = "brinka_fold";

// Registers the tokenizer on a connection. Returns false when the SQLite
// library has no FTS5.
bool registerFoldingTokenizer(sqlite3* db);

} // namespace brinka
