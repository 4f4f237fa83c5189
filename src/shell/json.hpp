#pragma once
// Row objects and argument objects keep their key order, so the ordered form is used throughout.
#include <nlohmann/json.hpp>

namespace shell {
using Json = nlohmann::ordered_json;
}
