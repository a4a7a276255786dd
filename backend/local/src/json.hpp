// The JSON type used throughout: keys keep the order they were written in.
#pragma once

#include <nlohmann/json.hpp>

namespace brinka {
using Json = nlohmann::ordered_json;
}
