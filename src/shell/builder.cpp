#include "shell/builder.hpp"

namespace shell {

Builder& Builder::plugin(PluginPtr p) {
  plugins_.push_back(std::move(p));
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

}  // namespace shell
