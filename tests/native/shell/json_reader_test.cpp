/*
 * Tests read_json, which parses text into Json or returns empty and sets error to a reason. Broken
 * text gives "not JSON"; arrays or objects nested past kMaxJsonDepth, or past an explicit limit,
 * give "nested deeper than 512 levels". For text it accepts, the result must equal Json::parse's,
 * key order and repeated keys included.
 */
#include "shell/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>

using shell::Json;

namespace {

// nested(3) gives "[[[]]]", three levels deep.
std::string nested(std::size_t depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}

// nested_objects(2) gives {"a":{"a":1}}, one level per object.
std::string nested_objects(std::size_t depth) {
  std::string s;
  for (std::size_t i = 0; i < depth; ++i) s += R"({"a":)";
  s += "1";
  s += std::string(depth, '}');
  return s;
}

// many_keys(3) gives {"k0":0,"k1":1,"k2":2}.
std::string many_keys(std::size_t n, const std::string& prefix = "k") {
  std::string s = "{";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) s += ',';
    s += '"' + prefix + std::to_string(i) + "\":" + std::to_string(i);
  }
  return s + "}";
}

}  // namespace

TEST(ReadJson, NestingUpToTheLimitIsReadAndDeeperIsRefused) {
  struct Case {
    std::string text;
    bool ok;
  };
  // Exactly kMaxJsonDepth levels pass and one more fails, for arrays and objects alike; a run of
  // unclosed brackets is refused for its depth, not as broken text.
  const Case cases[] = {
      {nested(shell::kMaxJsonDepth), true},
      {nested(shell::kMaxJsonDepth + 1), false},
      {nested_objects(shell::kMaxJsonDepth), true},
      {nested_objects(shell::kMaxJsonDepth + 1), false},
      // What crashed the host: a 195 KB message of arrays 100,000 deep, unclosed or closed.
      {nested(100000), false},
      {std::string(100000, '['), false},
      {R"({"cmd":"greet","args":{"name":"x","deep":)" + nested(100000) + "}}", false},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto v = shell::read_json(c.text, error);
    EXPECT_EQ(v.has_value(), c.ok) << c.text.substr(0, 40) << " (" << c.text.size() << " bytes)";
    if (!c.ok) {
      EXPECT_EQ(error, "nested deeper than 512 levels") << c.text.substr(0, 40);
    }
  }
  std::string error;
  // The third argument sets the limit: with 1, "[1]" passes and "[[1]]" fails.
  EXPECT_FALSE(shell::read_json("[[1]]", error, 1));
  EXPECT_TRUE(shell::read_json("[1]", error, 1));
}

TEST(ReadJson, ReadsWhatTheLibraryReadsKeyOrderAndRepeatedKeysIncluded) {
  const std::string texts[] = {
      R"({"b":1,"a":[true,null,2.5,-3,18446744073709551615,"x\u00e9"],"c":{"z":{},"y":[]}})",
      R"({"a":1,"b":2,"a":3})",
      R"({"a":{"x":1},"a":[2]})",
      // Past the size where repeated keys are looked for through a hash set, repeats at both ends.
      many_keys(40) + "",
      R"({"k0":"first",)" + many_keys(40).substr(1, many_keys(40).size() - 2) + R"(,"k39":"last","k0":"again"})",
      "\"text\"",
      "12",
  };
  for (const auto& text : texts) {
    std::string error;
    const auto v = shell::read_json(text, error);
    ASSERT_TRUE(v) << text;
    // Comparing dumps checks key order and which of the repeated keys is kept against the
    // library's own parse.
    EXPECT_EQ(v->dump(), Json::parse(text).dump()) << text;
  }
}

TEST(ReadJson, AMessageOfManyKeysIsReadWhole) {
  std::string error;
  const auto v = shell::read_json(many_keys(100000), error);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->size(), 100000u);
  EXPECT_EQ(v->at("k0"), 0);
  EXPECT_EQ(v->at("k99999"), 99999);
  // Keys stay in text order, so the item five after the first is "k5".
  EXPECT_EQ(std::next(v->items().begin(), 5).key(), "k5");
}

TEST(ReadJson, BrokenTextIsRefusedAsNotJson) {
  // Covers empty and truncated text, a trailing comma, a key without a value, trailing text after
  // a value, and a byte that is not UTF-8 inside a string.
  for (const char* text : {"", "{", "[1,]", "{\"a\"}", "nul", "[1] [2]", "\"\xff\""}) {
    std::string error;
    EXPECT_FALSE(shell::read_json(text, error)) << text;
    EXPECT_EQ(error, "not JSON") << text;
  }
}
