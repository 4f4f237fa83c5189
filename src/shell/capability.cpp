#include "shell/capability.hpp"

#include <algorithm>

namespace shell {

bool label_pattern_matches(std::string_view pattern, std::string_view label) {
  // Iterative wildcard match with one back-track point: linear in practice and no recursion
  // however many stars a pattern holds.
  std::size_t p = 0, l = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (l < label.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = l;
    } else if (p < pattern.size() && pattern[p] == label[l]) {
      ++p;
      ++l;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      l = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool grant_allows(const std::vector<CapabilityGrant>& grants, std::string_view operation, std::string_view label,
                  bool trusted_origin) {
  if (!trusted_origin) return false;
  // A plain scan: the table is small and callers may hand in rows in any order.
  auto it =
      std::find_if(grants.begin(), grants.end(), [&](const CapabilityGrant& g) { return g.operation == operation; });
  if (it == grants.end()) return false;
  return std::any_of(it->windows.begin(), it->windows.end(),
                     [&](const std::string& w) { return label_pattern_matches(w, label); });
}

}  // namespace shell
