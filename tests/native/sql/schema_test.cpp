/*
 * Pins the create-tables migration script exactly: its size and SHA-384, its CR LF line layout and
 * tab indentation, and that host_migrations offers it as the single version-1 Up migration.
 */
#include "sql/schema.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace {

// Hex form of the SHA-384 digest, two lowercase digits per byte with the high nibble first.
std::string sha384_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha384(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

TEST(CreateTablesSql, IsTheExactScriptByteForByte) {
  const std::string_view sql = sql::kCreateTablesSql;
  EXPECT_EQ(sql.size(), 1311u);
  // Stored checksums in existing files were taken of these bytes.
  EXPECT_EQ(sha384_hex(sql),
            "331836e0eeaa89262f91373bb227333b4fc387be632903d812024079dfbdd58c4b729882f4ec86effa783bd0a86d7f9a");
}

TEST(CreateTablesSql, EveryLineEndsInCrLfAndColumnLinesStartWithOneTab) {
  const std::string sql(sql::kCreateTablesSql);
  ASSERT_GE(sql.size(), 2u);
  EXPECT_EQ(sql.substr(sql.size() - 4), ");\r\n");
  std::size_t start = 0;
  int lines = 0, column_lines = 0;
  while (start < sql.size()) {
    const auto lf = sql.find('\n', start);
    ASSERT_NE(lf, std::string::npos) << "text after the last line end";
    // An empty line would make lf equal start, and lf - 1 must stay inside the current line.
    ASSERT_GT(lf, start);
    EXPECT_EQ(sql[lf - 1], '\r') << "line " << lines + 1;
    const std::string line = sql.substr(start, lf - 1 - start);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_NE(line.back(), ' ') << "trailing blank on line " << lines + 1;
    // Column lines begin with exactly one tab followed by a backtick-quoted name.
    if (line[0] == '\t') {
      ++column_lines;
      EXPECT_NE(line[1], '\t');
      EXPECT_EQ(line[1], '`');
    }
    ++lines;
    start = lf + 1;
  }
  EXPECT_EQ(lines, 44);
  EXPECT_EQ(column_lines, 33);
}

TEST(HostMigrations, IsTheOneCreateTablesMigration) {
  const auto list = sql::host_migrations();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].version, 1);
  EXPECT_EQ(list[0].description, "Create tables");
  EXPECT_EQ(list[0].kind, sql::MigrationKind::Up);
  EXPECT_EQ(list[0].sql, sql::kCreateTablesSql);
}

}  // namespace
