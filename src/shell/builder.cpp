/*
 * Collects plugins and the command table for build; each setter returns the builder for chaining.
 */
#include "shell/builder.hpp"

namespace shell {

Builder& Builder::plugin(PluginPtr p) {
  plugins_.push_back(std::move(p));
  return *this;
}

Builder& Builder::commands(OperationTable table) {
  commands_ = std::move(table);
  return *this;
}

}  // namespace shell
