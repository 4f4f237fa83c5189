/*
 * Drives shell::Core::dispatch end to end. A request carries a command name, JSON args, the
 * calling window's label and trust flag, and a reply whose envelope lands in an Answer. The
 * fixture builds a context with a grant table, a plugin named "sql" and a "greet" operation, then
 * attaches fake windows before each test. The tests check routing and ACL refusals, event delivery
 * through WindowOps::deliver_event, the fullscreen window operations, and parse_call's refusal of
 * malformed messages with a reason.
 */
#include "shell/core.hpp"

#include <gtest/gtest.h>

using shell::Json;

namespace {

struct Answer {
  std::string envelope;
};

// The reply's callback holds out by shared pointer, so the Answer lives until the envelope is
// written, whichever side finishes last.
shell::CommandRequest request(const std::string& name, Json args, const std::string& label, bool trusted,
                              const std::shared_ptr<Answer>& out) {
  shell::CommandRequest req;
  req.name = name;
  req.payload = std::move(args);
  req.window = {label, trusted};
  req.reply = std::make_shared<shell::CallbackReply>([out](std::string env) { out->envelope = std::move(env); });
  return req;
}

class EchoPlugin : public shell::Plugin {
 public:
  std::string name() const override { return "sql"; }
  // Handles only "execute" and resolves with the op name as the value; returning false for any
  // other op leaves that op unhandled.
  bool handle(const std::string& op, shell::CommandRequest& req) override {
    if (op != "execute") return false;
    req.reply->resolve(op);
    return true;
  }
};

class FakeWindows : public shell::WindowOps {
 public:
  // Only "main" and "display-1-0" exist; for any other label is_fullscreen gives nullopt and
  // set_fullscreen gives false.
  static bool has_window(const std::string& l) { return l == "main" || l == "display-1-0"; }
  std::optional<bool> is_fullscreen(const std::string& l) override {
    return has_window(l) ? std::optional<bool>(fs) : std::nullopt;
  }
  // The comma expression stores v and yields true, and runs only when the window exists.
  bool set_fullscreen(const std::string& l, bool v) override { return has_window(l) && (fs = v, true); }
  std::optional<std::string> title(const std::string&) override { return "t"; }
  void deliver_event(const std::string& label, const std::string& event, const std::string& payload) override {
    delivered.push_back(label + " " + event + " " + payload);
  }
  bool fs = false;
  std::vector<std::string> delivered;
};

shell::ApplicationContext test_context() {
  shell::ApplicationContext ctx;
  ctx.identifier = "kordo";
  ctx.package.name = "plexadrome";
  ctx.package.version = "0.1.2";
  // Each op is granted to "main" and to the pattern "display-*"; "greet" has no entry here, yet
  // the cases show it reached from "controller".
  for (const char* op :
       {"plugin:app|name", "plugin:event|emit", "plugin:event|listen", "plugin:sql|execute", "plugin:tray|new",
        "plugin:webview|internal_toggle_devtools", "plugin:window|is_fullscreen", "plugin:window|set_fullscreen"})
    ctx.grants.push_back({op, {"main", "display-*"}});
  return ctx;
}

struct CoreFixture : ::testing::Test {
  shell::ApplicationContext ctx = test_context();
  FakeWindows windows;
  shell::Core core{ctx,
                   {std::make_shared<EchoPlugin>()},
                   {{"greet", [](shell::CommandRequest&) -> Json { return "hi"; }, shell::RunsOn::main_thread}}};
  // Gives the core the fake window backend before any call; the second argument is null in these
  // tests.
  void SetUp() override { core.attach(&windows, nullptr); }

  // By default calls from a trusted "main" with an empty object; an empty envelope means the reply
  // never fired.
  std::string call(const std::string& name, Json args = Json::object(), const std::string& label = "main",
                   bool trusted = true) {
    auto out = std::make_shared<Answer>();
    core.dispatch(request(name, std::move(args), label, trusted, out));
    return out->envelope;
  }
};

}  // namespace

TEST_F(CoreFixture, RoutesAndRefusesByTheGrantTable) {
  struct Case {
    const char* name;
    const char* label;
    bool trusted;
    const char* envelope;
  };
  // "display-*" matches any suffix, the empty one included, but is case-sensitive, and "main"
  // matches only exactly. An untrusted window is refused even where its label is granted, and an
  // op with no grant is refused before lookup. Granted ops with no handler give "plugin tray not
  // found" or "Command ... not found". Command names match exactly, so "Greet" and "greet " are
  // not found.
  const Case cases[] = {
      {"plugin:sql|execute", "main", true, R"({"ok":true,"value":"execute"})"},
      {"plugin:sql|execute", "display-42-0", true, R"({"ok":true,"value":"execute"})"},
      {"plugin:sql|execute", "display-", true, R"({"ok":true,"value":"execute"})"},
      {"plugin:sql|execute", "Display-1", true,
       R"({"ok":false,"error":"Command plugin:sql|execute not allowed by ACL"})"},
      {"plugin:sql|execute", "main2", true, R"({"ok":false,"error":"Command plugin:sql|execute not allowed by ACL"})"},
      {"plugin:sql|execute", "main", false, R"({"ok":false,"error":"Command plugin:sql|execute not allowed by ACL"})"},
      {"plugin:sql|nothing", "main", true, R"({"ok":false,"error":"Command plugin:sql|nothing not allowed by ACL"})"},
      {"plugin:tray|new", "main", true, R"({"ok":false,"error":"plugin tray not found"})"},
      {"plugin:webview|internal_toggle_devtools", "main", true,
       R"({"ok":false,"error":"Command plugin:webview|internal_toggle_devtools not found"})"},
      {"plugin:app|name", "display-x-1", true, R"({"ok":true,"value":"plexadrome"})"},
      {"greet", "controller", true, R"({"ok":true,"value":"hi"})"},
      {"greet", "main", false, R"({"ok":false,"error":"Command greet not allowed by ACL"})"},
      {"Greet", "main", true, R"({"ok":false,"error":"Command Greet not found"})"},
      {"greet ", "main", true, R"({"ok":false,"error":"Command greet  not found"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(c.name, Json::object(), c.label, c.trusted), c.envelope) << c.name << " " << c.label;
}

TEST_F(CoreFixture, EventsReachEveryListeningWindowTheSenderIncluded) {
  // listen answers the handler number it was given.
  EXPECT_EQ(call("plugin:event|listen", {{"event", "score-updated"}, {"handler", 7}}), R"({"ok":true,"value":7})");
  EXPECT_EQ(call("plugin:event|listen", {{"event", "score-updated"}, {"handler", 1}}, "display-1-0"),
            R"({"ok":true,"value":1})");
  // emit answers null and delivers to every window listening for the event, the sending "main"
  // included, with the payload as compact JSON.
  EXPECT_EQ(call("plugin:event|emit", {{"event", "score-updated"}, {"payload", {{"gameId", "42"}}}}),
            R"({"ok":true,"value":null})");
  EXPECT_EQ(windows.delivered, (std::vector<std::string>{R"(display-1-0 score-updated {"gameId":"42"})",
                                                         R"(main score-updated {"gameId":"42"})"}));
  // After window_destroyed that window's listeners are gone, so only "main" receives; an emit with
  // no payload delivers "null".
  core.window_destroyed("display-1-0");
  windows.delivered.clear();
  call("plugin:event|emit", {{"event", "score-updated"}});
  EXPECT_EQ(windows.delivered, (std::vector<std::string>{"main score-updated null"}));
}

TEST_F(CoreFixture, WindowOperationsAndTheirArgumentErrors) {
  EXPECT_EQ(call("plugin:window|is_fullscreen", {{"label", "main"}}), R"({"ok":true,"value":false})");
  EXPECT_EQ(call("plugin:window|set_fullscreen", {{"label", "main"}, {"value", true}}), R"({"ok":true,"value":null})");
  // With no label argument, is_fullscreen reads the calling window: "main" reports true after the
  // set above.
  EXPECT_EQ(call("plugin:window|is_fullscreen"), R"({"ok":true,"value":true})");
  // A label the backend does not know answers "window not found" rather than false.
  EXPECT_EQ(call("plugin:window|is_fullscreen", {{"label", "gone"}}), R"({"ok":false,"error":"window not found"})");
  EXPECT_EQ(
      call("plugin:window|set_fullscreen", {{"label", "main"}}),
      R"({"ok":false,"error":"invalid args `value` for command `set_fullscreen`: command set_fullscreen missing required key value"})");
}

TEST(ParseCall, MalformedMessagesAreRefusedWithAReason) {
  struct Case {
    std::string text;
    const char* error;
  };
  // Refusals in order of checking: text that is not JSON, a top level that is not an object, a cmd
  // that is missing or not a string, and nesting past 512 levels whatever the command.
  const Case cases[] = {
      {"not json", "invalid IPC message: not JSON"},
      {"[1]", "invalid IPC message: expected an object"},
      {R"({"args":{}})", "invalid IPC message: missing command name"},
      {R"({"cmd":5})", "invalid IPC message: missing command name"},
      // Arrays 100,000 deep in the arguments once overflowed the host's stack, whatever the
      // command (a known one, an unknown one, SQL values).
      {R"({"cmd":"greet","args":{"name":"x","deep":)" + std::string(100000, '[') + std::string(100000, ']') + "}}",
       "invalid IPC message: nested deeper than 512 levels"},
      {R"({"cmd":"plugin:sql|select","args":{"values":[)" + std::string(600, '[') + std::string(600, ']') + "]}}",
       "invalid IPC message: nested deeper than 512 levels"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(shell::parse_call(c.text, error)) << c.text.substr(0, 60);
    EXPECT_EQ(error, c.error) << c.text.substr(0, 60);
  }
  std::string error;
  // A cmd alone is accepted, and args then default to an empty object.
  auto call = shell::parse_call(R"({"cmd":"greet"})", error);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->name, "greet");
  EXPECT_EQ(call->args, Json::object());
}
