// Request JSON read with a nesting limit, so that nothing later (copies,
// dump(), the database) recurses deeply on a hostile body.
#pragma once

#include <string_view>

#include "json.hpp"

namespace brinka {

inline constexpr int kMaxJsonDepth = 64;

enum class JsonRead { Ok, Invalid, TooDeep };

struct ParsedJson {
    JsonRead status = JsonRead::Invalid;
    Json value;
};

// Whether no array or object in the text nests deeper than max_depth. Reads
// the text once without recursion; strings (with escapes) are skipped.
bool json_depth_within(std::string_view text, int max_depth);

// Parses text after the depth check; a value only when status is Ok.
ParsedJson read_json(std::string_view text, int max_depth = kMaxJsonDepth);

} // namespace brinka
