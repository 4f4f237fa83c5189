#include "shell/ipc.hpp"

namespace shell {

std::string ok_envelope(const Json& value) {
  // Written around the value's own text: copying a large answer into a wrapper object first
  // would cost as much as the answer itself.
  return ok_envelope_text(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::string ok_envelope_text(std::string value_text) {
  // A large text usually has room to spare at its end: moving it up in place costs far less
  // than a copy into fresh memory.
  value_text.insert(0, R"({"ok":true,"value":)");
  value_text += '}';
  return value_text;
}

std::string error_envelope(const std::string& error) {
  Json env = Json::object();
  env["ok"] = false;
  env["error"] = error;
  return env.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Reply::resolve(const Json& value) {
  if (done_.exchange(true)) return;
  deliver(ok_envelope(value));
}

void Reply::resolve_text(std::string value_text) {
  if (done_.exchange(true)) return;
  deliver(ok_envelope_text(std::move(value_text)));
}

void Reply::reject(const std::string& error) {
  if (done_.exchange(true)) return;
  deliver(error_envelope(error));
}

}  // namespace shell
