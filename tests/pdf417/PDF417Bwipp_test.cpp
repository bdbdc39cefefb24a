// Round trips through the second encoder: the PostScript barcode writer (libpostscriptbarcode)
// rendered by Ghostscript. Its raw mode takes codewords, which makes Macro PDF417 control
// blocks with every optional field.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/ResultMetadataType.h"
#include "support/Zint.h"

namespace quillon::test {
namespace {

// The symbol drawn by the writer's encoder (e.g. "pdf417") with its options, at 2 pixels a
// module; data as a PostScript hex string, so any bytes pass.
TTestImage RenderBwipp(const TTempDir& dir, const std::string& encoder, const std::string& data,
                       const std::string& options) {
  std::string hex;
  for (unsigned char c : data) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  const auto ps = dir / "symbol.ps";
  std::ofstream(ps) << "%!PS\n20 20 moveto <" << hex << "> (" << options << ") /" << encoder
                    << " /uk.co.terryburton.bwipp findresource exec\nshowpage\n";
  const auto png = dir / "symbol.png";
  const std::string command = "gs -q -dBATCH -dNOPAUSE -sDEVICE=pnggray -r144 -g900x500 -sOutputFile=" +
                              ShellQuote(png.string()) + " /usr/share/libpostscriptbarcode/barcode.ps " +
                              ShellQuote(ps.string());
  EXPECT_EQ(RunCommand(command), 0) << command;
  return LoadImageFile(png);
}

TEST(PDF417Bwipp, RoundTrips) {
  struct Case {
    const char* name;
    std::string data;
    std::string options;
    std::string text;
  };
  const Case kCases[] = {
      {"text", "Hello from the PostScript writer", "columns=4 eclevel=3", ""},
      {"compact", "Compact, 0123456789", "compact columns=3", ""},
      {"rows", "Forced rows", "rows=20 columns=2", ""},
      {"numeric", "12345678901234567890123456789012345678901234", "columns=3", ""},
      {"bytes", "\x01\x02\xc3\xa9\xff\x80 bytes", "columns=5 eclevel=5", "\x01\x02\u00c3\u00a9\u00ff\u0080 bytes"},
      {"level 0", "Lowest level", "eclevel=0", ""},
  };
  const TTempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto result = ScanFirst(RenderBwipp(dir, "pdf417", c.data, c.options));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::PDF417);
    EXPECT_EQ(result->Text(), c.text.empty() ? c.data : c.text);
  }
}

TEST(PDF417Bwipp, MacroWithEveryOptionalField) {
  // "AB", then the control block: segment 0, file id 017 053, file name FILE.TXT, segment
  // count 2, time stamp 1700000000, sender ACME, file size 4096, checksum 12345, last segment.
  const std::string codewords =
      "^001^928^111^100^017^053^923^000^158^334^887^593^599^923^001^111^102^923^002^016^044"
      "^400^000^923^003^002^364^923^005^015^596^923^006^124^745^922";
  const TTempDir dir;
  const auto result = ScanFirst(RenderBwipp(dir, "pdf417", codewords, "raw columns=4"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Text(), "AB");
  ASSERT_TRUE(result->ResultMetaData());
  const auto& metadata = *result->ResultMetaData();
  EXPECT_EQ(std::get<std::string>(metadata.at(TResultMetadataType::PDF417_EXTRA_METADATA)),
            "segment=0;file=017053;count=2;last=1;name=FILE.TXT;time=1700000000;sender=ACME;"
            "size=4096;checksum=12345");
  EXPECT_EQ(std::get<int>(metadata.at(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE)), 0);
  EXPECT_EQ(result->StructuredAppend(), (TStructuredAppend{0, 2, "017053"}));
  EXPECT_EQ(result->SymbologyIdentifier(), "]L2");
}

TEST(PDF417Bwipp, MicroPDF417RoundTrips) {
  struct Case {
    const char* name;
    std::string data;
    std::string options;
  };
  const Case kCases[] = {
      {"one column", "MICRO", "columns=1"},
      {"two columns", "Micro from the PostScript writer", "columns=2"},
      {"three columns, numeric", "123456789012345678901234567890", "columns=3"},
      {"four columns", "Four columns of mixed text, 4 + 4 = 8", "columns=4"},
      {"given rows", "Rows fixed", "columns=4 rows=10"},
  };
  const TTempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto result = ScanFirst(RenderBwipp(dir, "micropdf417", c.data, c.options));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::MICRO_PDF417);
    EXPECT_EQ(result->Text(), c.data);
  }
}

TEST(PDF417Bwipp, PaddingAloneIsNoSymbol) {
  // A symbol whose data is a text latch: nothing to report, and no error either.
  const TTempDir dir;
  EXPECT_FALSE(ScanFirst(RenderBwipp(dir, "pdf417", "^900", "raw")));
}

}  // namespace
}  // namespace quillon::test
