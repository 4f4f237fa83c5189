// A page's message text, as the bridge hands it over: it is split into a call or refused with a
// reason, and the answer built for it reads back as the same JSON on the page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/core.hpp"
#include "shell/ipc.hpp"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto call = shell::parse_call(text, error);
  if (!call) {
    require(starts_with(error, "invalid IPC message: "));
    return 0;
  }

  // What the page receives for this call, echoing its name and arguments, must be JSON it can read.
  const auto ok = shell::Json::parse(shell::ok_envelope(call->args), nullptr, false);
  require(ok.is_object() && ok.at("ok") == true && ok.at("value") == call->args);
  const auto refused = shell::Json::parse(shell::error_envelope(call->name), nullptr, false);
  require(refused.is_object() && refused.at("ok") == false && refused.at("error") == call->name);
  return 0;
}
