// A select's rows are written as text straight from the statement; that text must be exactly
// what the rows built as a value by the JSON library dump to, or pages would read other values.
#include <cstdlib>

#include "sql/sql_service.hpp"
#include "sql_fixture.hpp"
#include "sql_support.hpp"

namespace sqltest {
namespace {

// One query to check, with a name used as the test instance's suffix.
struct RowsCase {
  const char* name;
  const char* query;
};
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class RowsTextTest : public ::testing::TestWithParam<RowsCase> {
 protected:
  // One service and one loaded database are shared by every case and created once for the suite,
  // with the host migration registered for the loaded connection string.
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/plx-rows-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = new fs::path(tmpl);
    service_ = new sql::SqlService({{"sqlite:plexad.db", sql::host_migrations()}});
    service_->call("load", Json{{"db", "sqlite:plexad.db"}}, *root_);
  }
  static void TearDownTestSuite() {
    delete service_;
    std::error_code ec;
    fs::remove_all(*root_, ec);
    delete root_;
  }
  // Builds the select arguments with no bound values; shape is "objects" or "arrays" and picks the
  // row form.
  static shell::Payload args(const char* query, const char* shape) {
    return Json{{"db", "sqlite:plexad.db"}, {"query", query}, {"values", Json::array()}, {"rows", shape}};
  }

  static inline fs::path* root_ = nullptr;
  static inline sql::SqlService* service_ = nullptr;
};

TEST_P(RowsTextTest, TextEqualsTheValueDumped) {
  // Both row shapes must produce matching text for every query.
  for (const char* shape : {"objects", "arrays"}) {
    const Json value = select_value(*service_, args(GetParam().query, shape));
    // The reference text is a compact dump (indent -1) with ASCII escaping off and invalid UTF-8
    // replaced instead of thrown on, the form select_text must reproduce byte for byte.
    EXPECT_EQ(service_->select_text(args(GetParam().query, shape)),
              value.dump(-1, ' ', false, Json::error_handler_t::replace))
        << shape;
  }
}

// Cases reach the edges of the conversion: the int64 limits, reals including 9e999 and -9e999 that
// overflow to infinities, JSON escapes and control characters, an embedded NUL, non-ASCII and
// malformed UTF-8, blobs, NULL, repeated or empty column names, no rows, several statements in one
// query and a 3000-row result.
INSTANTIATE_TEST_SUITE_P(
    Values, RowsTextTest,
    ::testing::Values(
        RowsCase{"Integers", "SELECT 0 AS a, -1, 9223372036854775807, -9223372036854775807 - 1, 42"},
        RowsCase{"Reals", "SELECT 0.1, -0.0, 1e300, 1234.0, 1.5e-7, 123456789012345678.0, 9e999, -9e999, 2.5"},
        RowsCase{"PlainAndEmptyText", "SELECT 'Ada' AS name, '' AS empty"},
        RowsCase{"EscapedText", R"(SELECT 'quote " back \ slash /' AS t)"},
        RowsCase{"ControlCharacters",
                 "SELECT char(1, 8, 9, 10, 12, 13, 27, 31, 127) AS c, 'a' || char(0) || 'b' AS nul"},
        RowsCase{"NonAsciiText", "SELECT 'é漢🎮' || char(128, 159, 160, 65533, 1114111) AS t"},
        RowsCase{"BrokenUtf8",
                 "SELECT CAST(x'ff' AS TEXT), CAST(x'c0af' AS TEXT), CAST(x'eda080' AS TEXT), "
                 "CAST(x'f4908080' AS TEXT), CAST(x'41e282' AS TEXT), CAST(x'f09f8e41' AS TEXT), "
                 "CAST(x'c3a9ff22' AS TEXT)"},
        RowsCase{"BlobsAndNull", "SELECT x'' AS e, x'00ff10' AS b, NULL AS n"},
        RowsCase{"RepeatedAndOddNames", "SELECT 1 AS a, 2 AS \"we\"\"ird\", 3 AS a, 4 AS \"é\", 5 AS \"\""},
        RowsCase{"NoRows", "SELECT 1 WHERE 0"},
        RowsCase{"SeveralStatements", "SELECT 1 AS a UNION ALL SELECT 2; SELECT 'x' AS b, 3 AS a"},
        RowsCase{"ManyRows",
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                 "SELECT i, 'p' || i AS name, i * 0.5 AS half FROM n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sqltest
