/*
 * Publishes the fake camera's counters as one JSON object: it writes path.tmp whole, then renames
 * it over path.
 */
#include "camera/fake/counts_file.hpp"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace camera::fake {

void write_counts_file(const std::string& path, const Counts& counts) {
  if (path.empty()) return;
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << nlohmann::json{{"opens", counts.opens},
                          {"closes", counts.closes},
                          {"reads", counts.reads},
                          {"open", counts.open}}
               .dump();
  }
  // Comes after the block, so the stream is flushed and closed before the rename.
  std::rename(tmp.c_str(), path.c_str());
}

}  // namespace camera::fake
