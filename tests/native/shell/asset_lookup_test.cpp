/*
 * Checks the asset table and the path resolver built on it. The AssetLookup fixture fills a
 * TableBuilder with small compressed files and one damaged stream; resolve_asset maps each request
 * path to a key through its fallbacks, ending at /index.html, and answers with that key, its
 * decoded bytes and its content type. AssetTable::get is checked on damaged, trailing, empty,
 * out-of-range and shared streams, and content_type_for on file extensions.
 */
#include <gtest/gtest.h>

#include "shell/asset_table_fixture.hpp"

namespace {

using testing_assets::TableBuilder;

class AssetLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    b.file("/index.html", "controller page");
    b.file("/viewer.html", "display page");
    b.file("/assets/viewer-Ab12_x.js", "export const viewer = 1;");
    b.file("/themes/neo-navigator/neo-navigator.css", "@import 'augmented-ui.min.css';");
    b.file("/about.html", "about page");
    b.file("/docs/index.html", "docs page");
    // stream_raw stores these bytes uncompressed, so this entry's stream cannot be decoded.
    b.entry("/broken.html", b.stream_raw("\x1b\xff\xff\xff not brotli"));
    // build runs last because it snapshots the streams and entries added so far into the table.
    table = b.build();
  }
  TableBuilder b;
  std::unique_ptr<shell::AssetTable> table;
};

TEST_F(AssetLookup, RequestPathsResolveWithFallbacks) {
  struct Case {
    const char* path;
    const char* key;
  };
  // As the cases show, a missing leading slash is added, one trailing slash is dropped, a bare
  // name tries name.html and name/index.html, and every path still unresolved ends at /index.html.
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"//", "/index.html"},
      {"/viewer.html", "/viewer.html"},  // the server has already cut off "?game=...&display=..."
      {"viewer.html", "/viewer.html"},
      {"/viewer", "/viewer.html"},
      {"/assets/viewer-Ab12_x.js", "/assets/viewer-Ab12_x.js"},
      {"/assets/viewer-Ab12_x.js/", "/assets/viewer-Ab12_x.js"},  // one trailing "/" is dropped
      {"/assets/viewer-Ab12_x.js//", "/index.html"},              // only one
      {"/about", "/about.html"},
      {"/about.html/", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/display", "/index.html"},  // neither display.html nor display/index.html exists
      {"/themes/neo-navigator", "/index.html"},
      {"/themes/neo-navigator/", "/index.html"},
      {"/Index.html", "/index.html"},   // keys are case-sensitive, so this is the fallback
      {"/broken.html", "/index.html"},  // a damaged stream counts as no entry
      {"/broken", "/index.html"},
  };
  for (const auto& c : cases) {
    auto r = shell::resolve_asset(*table, c.path);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->key, c.key) << c.path;
    // A fallback must serve exactly what get returns for the key it landed on.
    EXPECT_EQ(r->bytes, *table->get(c.key)) << c.path;
  }
}

TEST_F(AssetLookup, AnswerCarriesTheTypeOfTheFileThatAnswered) {
  auto r = shell::resolve_asset(*table, "/assets/viewer-Ab12_x.js/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bytes, "export const viewer = 1;");
  // The type follows the key that answered, so the dropped slash exposes the .js extension.
  EXPECT_EQ(r->content_type, "text/javascript");
  // /display.css does not exist and falls back to /index.html, so the type is text/html, not
  // text/css.
  EXPECT_EQ(shell::resolve_asset(*table, "/display.css")->content_type, "text/html");
}

TEST(AssetLookupWithoutIndex, NoAnswerWhenIndexIsMissingOrDamaged) {
  TableBuilder missing;
  missing.file("/viewer.html", "display page");
  auto t1 = missing.build();
  // With no /index.html the last fallback has nothing to give, so unknown paths get no answer
  // while existing files still resolve.
  EXPECT_FALSE(shell::resolve_asset(*t1, "/"));
  EXPECT_FALSE(shell::resolve_asset(*t1, "/nothing"));
  EXPECT_TRUE(shell::resolve_asset(*t1, "/viewer"));

  TableBuilder damaged;
  std::string good = testing_assets::brotli("controller page");
  // Dropping the last byte of a valid stream makes it fail to decode, which counts the same as a
  // missing index.
  damaged.entry("/index.html", damaged.stream_raw(good.substr(0, good.size() - 1)));  // truncated
  auto t2 = damaged.build();
  EXPECT_FALSE(shell::resolve_asset(*t2, "/"));
  EXPECT_FALSE(shell::resolve_asset(*t2, "/index.html"));
}

TEST(AssetTableGet, DamagedOrMisplacedStreamsGiveNothing) {
  TableBuilder b;
  std::string good = testing_assets::brotli("plain text");
  b.entry("/ok.txt", b.stream_raw(good));
  // A stream that decodes completely but has bytes left over is refused, not trimmed.
  b.entry("/trailing.txt", b.stream_raw(good + "x"));  // a whole stream followed by junk
  b.entry("/empty.txt", b.stream_raw(""));
  b.entry("/empty-file.txt", b.stream(""));  // an empty file is a valid stream
  // Only streams 0 to 3 exist here, so index 99 must give nothing.
  b.entry("/out-of-range.txt", 99);
  auto t = b.build();
  EXPECT_EQ(t->get("/ok.txt"), "plain text");
  EXPECT_FALSE(t->get("/trailing.txt"));
  // An empty byte string is not a valid stream, while the compressed form of an empty text decodes
  // to an empty string.
  EXPECT_FALSE(t->get("/empty.txt"));
  EXPECT_EQ(t->get("/empty-file.txt"), "");
  EXPECT_FALSE(t->get("/out-of-range.txt"));
  EXPECT_FALSE(t->get("/missing.txt"));
  EXPECT_FALSE(t->get("ok.txt"));  // keys are exact, leading "/" included
}

TEST(AssetTableGet, LargeFileDecodesWhole) {
  // Bigger than one decode buffer, and barely compressible.
  std::string big;
  std::uint32_t x = 12345;
  for (int i = 0; i < 300000; ++i) {
    // A linear congruential step with a fixed seed gives repeatable bytes; the top byte is kept
    // because the low bits of such a generator repeat quickly.
    x = x * 1103515245u + 12345u;
    big += static_cast<char>(x >> 24);
  }
  TableBuilder b;
  b.file("/big.bin", big);
  auto t = b.build();
  EXPECT_EQ(t->get("/big.bin"), big);
}

TEST(AssetTableGet, SharedStreamGivesIdenticalBytesToBothKeys) {
  TableBuilder b;
  auto s = b.stream("[InternetShortcut]\r\nURL=https://example.org/\r\n");
  // Both keys name one stream index, so the table has two entries but one stream.
  b.entry("/fonts/a-font/misc/site.url", s).entry("/fonts/b-font/misc/site.url", s);
  auto t = b.build();
  EXPECT_EQ(t->size(), 2u);
  EXPECT_EQ(t->stream_count(), 1u);
  EXPECT_EQ(t->get("/fonts/a-font/misc/site.url"), t->get("/fonts/b-font/misc/site.url"));
  EXPECT_TRUE(t->get("/fonts/a-font/misc/site.url"));
}

TEST(ContentType, ByKindOfFile) {
  struct Case {
    const char* key;
    const char* type;
  };
  const Case cases[] = {
      {"/index.html", "text/html"},
      {"/assets/main-Co7pzQyP.js", "text/javascript"},
      {"/assets/main-sb3r5V42.css", "text/css"},
      {"/plexadrome_logo.svg", "image/svg+xml"},
      {"/plexadrome_logo_0-0-1.png", "image/png"},
      {"/uc.gif", "image/gif"},
      {"/fonts/hacked-font/Hacked-KerX.ttf", "application/font-sfnt"},
      {"/fonts/pasti-font/PastiRegular-mLXnm.otf", "application/font-sfnt"},
      {"/fonts/pasti-font/misc/Read me.txt", "text/plain"},
      {"/fonts/x.woff2", "font/woff2"},
      {"/manifest.json", "application/json"},
      {"/favicon.ico", "image/vnd.microsoft.icon"},
      {"/FONT.TTF", "application/font-sfnt"},  // extension case does not matter
      {"/fonts/eightgon-font/misc/site.url", "application/octet-stream"},
      {"/LICENSE", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},  // a dot in a folder name is no extension
      {"/archive.tar.gz", "application/octet-stream"},
  };
  // The extension is taken from the last path segment only, and only its final suffix counts, so
  // .gz with no listed type gives octet-stream.
  for (const auto& c : cases) EXPECT_EQ(shell::content_type_for(c.key), c.type) << c.key;
}

}  // namespace
