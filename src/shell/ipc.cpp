#include "shell/ipc.hpp"

namespace shell {

std::string ok_envelope(const Json& value) {
  // Written around the value's own text: copying a large answer into a wrapper object first
  // would cost as much as the answer itself.
  std::string out = R"({"ok":true,"value":)";
  out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  out += '}';
  return out;
}

std::string error_envelope(const std::string& error) {
  Json env = Json::object();
  env["ok"] = false;
  env["error"] = error;
  return env.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Reply::resolve(Json value) {
  if (done_.exchange(true)) return;
  deliver(ok_envelope(value));
}

void Reply::reject(std::string error) {
  if (done_.exchange(true)) return;
  deliver(error_envelope(error));
}

}  // namespace shell
