#pragma once
#include <string_view>
#include <vector>

#include "shell/context.hpp"

namespace shell {

// "*" stands for any run of characters; everything else matches exactly, case included.
bool label_pattern_matches(std::string_view pattern, std::string_view label);

// Allowed when a row names the operation exactly, the page is the application's own and one
// of the row's patterns matches the whole label.
bool grant_allows(const std::vector<CapabilityGrant>& grants, std::string_view operation, std::string_view label,
                  bool trusted_origin);

}  // namespace shell
