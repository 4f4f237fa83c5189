#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "shell/json.hpp"

namespace shell {

class AppHandle;

// The argument payload of one call: normally a JSON value, or raw bytes (which no page sends).
using Payload = std::variant<Json, std::vector<std::uint8_t>>;

// The reply path of one call. Settles exactly once; later attempts are ignored. May be settled
// from any thread: delivery to the page always happens on the main thread.
class Reply {
 public:
  virtual ~Reply() = default;
  void resolve(const Json& value);
  // The same with the value already written as JSON text (see json_text.hpp); the text goes
  // to the page as it stands, so only writers that produce valid JSON may call it.
  void resolve_text(std::string value_text);
  void reject(const std::string& error);
  bool settled() const { return done_.load(); }

 protected:
  // Receives the envelope text {"ok":true,"value":...} or {"ok":false,"error":"..."}.
  virtual void deliver(std::string envelope) = 0;

 private:
  std::atomic<bool> done_{false};
};
using ReplyPtr = std::shared_ptr<Reply>;

// A reply that hands the envelope to a callback (tests, benchmarks, in-process callers).
class CallbackReply final : public Reply {
 public:
  explicit CallbackReply(std::function<void(std::string)> fn) : fn_(std::move(fn)) {}

 protected:
  void deliver(std::string envelope) override { fn_(std::move(envelope)); }

 private:
  std::function<void(std::string)> fn_;
};

struct CallingWindow {
  std::string label;
  // True only for pages served from the embedded asset table (the application's own origin).
  bool trusted_origin = false;
};

// One call from a page, as the shell hands it to the command table or a plugin.
struct CommandRequest {
  std::string name;
  Payload payload;
  CallingWindow window;
  AppHandle* app = nullptr;
  ReplyPtr reply;
};

// Envelope texts, shared by every reply implementation.
std::string ok_envelope(const Json& value);
// The envelope around a value already written as JSON text, built in that text's own buffer.
std::string ok_envelope_text(std::string value_text);
std::string error_envelope(const std::string& error);

}  // namespace shell
