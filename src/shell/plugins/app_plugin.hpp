#pragma once
#include "shell/context.hpp"
#include "shell/plugin.hpp"

namespace shell {

// The "app" plugin: name, version, identifier and shell_version of the running application.
class AppPlugin final : public TablePlugin {
 public:
  explicit AppPlugin(const ApplicationContext& context);
};

}  // namespace shell
