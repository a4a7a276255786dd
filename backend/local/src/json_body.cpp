/*
 * Reads JSON text of limited nesting. read_json lets json_depth_within scan the text first, so the
 * recursive work on a parsed value stays bounded.
 */
#include "json_body.hpp"

namespace brinka {

bool json_depth_within(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

ParsedJson read_json(std::string_view text, int max_depth) {
    ParsedJson out;
    if (!json_depth_within(text, max_depth)) {
        out.status = JsonRead::TooDeep;
        return out;
    }
    // The false makes bad input a discarded value instead of an exception.
    out.value = Json::parse(text, nullptr, false);
    out.status = out.value.is_discarded() ? JsonRead::Invalid : JsonRead::Ok;
    if (out.status != JsonRead::Ok)
        out.value = nullptr;
    return out;
}

} // namespace brinka
