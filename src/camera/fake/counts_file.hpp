#pragma once
#include <cstdint>
#include <string>

namespace camera::fake {

// What the scripted camera has done so far.
struct Counts {
  std::uint64_t opens = 0;
  std::uint64_t closes = 0;
  std::uint64_t reads = 0;
  std::uint64_t open = 0;  // devices open right now
};

// Writes the counts to the file as {"opens", "closes", "reads", "open"}, replacing it whole so
// that a test reading it never sees half a file; nothing for an empty path.
void write_counts_file(const std::string& path, const Counts& counts);

}  // namespace camera::fake
