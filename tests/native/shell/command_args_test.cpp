/*
 * Tests read_command_arg, which takes one named key out of a command's payload as a given C++
 * type, or throws shell::ArgumentError with a fixed message. Each case parses a JSON text into a
 * Payload and reads one key. It then compares either the value read or the exception text caught
 * by the refusal helper. Every message names the key and the command first, then gives the reason:
 * a missing key, a wrong type, an out-of-range value or a bytes payload.
 */
#include "shell/command_args.hpp"

#include <gtest/gtest.h>

using shell::Json;
using shell::Payload;
using shell::read_command_arg;

namespace {

// Runs fn and returns the ArgumentError's message, or "<accepted>" when fn returns normally; any
// other exception is not caught and leaves the helper.
std::string refusal(auto fn) {
  try {
    fn();
  } catch (const shell::ArgumentError& e) {
    return e.what();
  }
  return "<accepted>";
}

}  // namespace

TEST(CommandArgs, TextRules) {
  // Keys other than the one asked for are ignored, so "extra" does not stop the read.
  Payload ok = Json::parse(R"({"name":"Ada","extra":1})");
  EXPECT_EQ(read_command_arg<std::string>(ok, "greet", "name"), "Ada");

  struct Case {
    const char* payload;
    const char* text;
  };
  // An array or a bare string has no keys, so it is reported as a missing key, not as a payload of
  // the wrong kind.
  const Case cases[] = {
      {R"({})", "invalid args `name` for command `greet`: command greet missing required key name"},
      {R"({"name":null})", "invalid args `name` for command `greet`: invalid type: null, expected a string"},
      {R"({"name":5})", "invalid args `name` for command `greet`: invalid type: integer `5`, expected a string"},
      {R"([1,2])", "invalid args `name` for command `greet`: command greet missing required key name"},
      {R"("text")", "invalid args `name` for command `greet`: command greet missing required key name"},
  };
  for (const auto& c : cases) {
    Payload p = Json::parse(c.payload);
    EXPECT_EQ(refusal([&] { read_command_arg<std::string>(p, "greet", "name"); }), c.text) << c.payload;
  }
}

TEST(CommandArgs, BytesPayloadIsRefused) {
  Payload p = std::vector<std::uint8_t>{1, 2, 3};
  EXPECT_EQ(refusal([&] { read_command_arg<std::optional<std::string>>(p, "save_background_image", "fileName"); }),
            "invalid args `fileName` for command `save_background_image`: command save_background_image expected a "
            "value for key fileName but the IPC call used a bytes payload");
}

TEST(CommandArgs, UnsignedRules) {
  struct Case {
    const char* payload;
    const char* outcome;
  };
  // The u32 range is 0 through 4294967295. A float is refused by its type even when whole, as 1e3
  // reported as "1000.0" shows, while -1 and 4294967296 are integers refused by their value.
  const Case cases[] = {
      {R"({"width":1024})", "1024"},
      {R"({"width":0})", "0"},
      {R"({"width":4294967295})", "4294967295"},
      {R"({"width":1024.5})",
       "invalid args `width` for command `c`: invalid type: floating point `1024.5`, expected u32"},
      {R"({"width":1e3})", "invalid args `width` for command `c`: invalid type: floating point `1000.0`, expected u32"},
      {R"({"width":-1})", "invalid args `width` for command `c`: invalid value: integer `-1`, expected u32"},
      {R"({"width":4294967296})",
       "invalid args `width` for command `c`: invalid value: integer `4294967296`, expected u32"},
      {R"({"width":"1"})", "invalid args `width` for command `c`: invalid type: string \"1\", expected u32"},
      {R"({"width":null})", "invalid args `width` for command `c`: invalid type: null, expected u32"},
      {R"({"width":true})", "invalid args `width` for command `c`: invalid type: boolean `true`, expected u32"},
  };
  for (const auto& c : cases) {
    Payload p = Json::parse(c.payload);
    // The first read only shows whether it throws; on "<accepted>" the read runs again to turn the
    // value into text, so every case compares one string.
    std::string got = refusal([&] { std::to_string(read_command_arg<std::uint32_t>(p, "c", "width")); });
    if (got == "<accepted>") got = std::to_string(read_command_arg<std::uint32_t>(p, "c", "width"));
    EXPECT_EQ(got, c.outcome) << c.payload;
  }
}

TEST(CommandArgs, OptionalKindsTreatNullAndAbsenceAlike) {
  Payload p = Json::parse(R"({"game":null})");
  // A null value gives an empty optional, and the absent "displayIndex" on the next line gives one
  // too.
  EXPECT_FALSE(read_command_arg<std::optional<std::string>>(p, "c", "game"));
  EXPECT_FALSE(read_command_arg<std::optional<std::uint32_t>>(p, "c", "displayIndex"));
  Payload q = Json::parse(R"({"displayIndex":-3})");
  // Wrapping in optional does not widen the range: a present -3 is still refused as a u32 value.
  EXPECT_EQ(refusal([&] { read_command_arg<std::optional<std::uint32_t>>(q, "c", "displayIndex"); }),
            "invalid args `displayIndex` for command `c`: invalid value: integer `-3`, expected u32");
}
