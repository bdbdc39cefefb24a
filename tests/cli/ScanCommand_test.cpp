#include "ScanCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ResultJson.h"
#include "core/ReadResult.h"
#include "support/TestImages.h"

namespace quillon::cli {
namespace {

struct TRun {
  int status;
  std::string out;
  std::string err;
};

TRun Scan(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunScanCommand(args, out, err);
  return {status, out.str(), err.str()};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class ScanCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    blank_ = (dir_ / "blank.png").string();
    test::WriteImageFile(test::TTestImage::Grey(64, 48, 255), blank_);
  }
  test::TTempDir dir_;
  std::string blank_;
};

TEST_F(ScanCommandTest, BadFilesGetAClearMessageAndTheOthersAreStillScanned) {
  const std::string missing = (dir_ / "missing.png").string();
  const std::string text = (dir_ / "text.png").string();
  WriteText(text, "this is not an image\n");
  const std::string jpeg = (dir_ / "cut.jpg").string();
  test::WriteImageFile(test::TTestImage::Grey(64, 64, 128), jpeg);
  std::filesystem::resize_file(jpeg, std::filesystem::file_size(jpeg) / 2);
  const std::string empty = (dir_ / "empty.gif").string();
  WriteText(empty, "");

  struct Case {
    std::string file;
    std::string reason;
  };
  const Case cases[] = {
      {missing, "No such file or directory"},
      {text, "not a readable image"},
      {jpeg, "truncated JPEG file"},
      {empty, "empty file"},
      {dir_.path().string(), "is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TRun run = Scan({"--json", c.file, blank_});
    EXPECT_EQ(run.status, kError);
    EXPECT_NE(run.err.find("quillon-scan: " + c.file + ": " + c.reason), std::string::npos)
        << run.err;
    // The good file after the bad one is still scanned.
    EXPECT_NE(run.out.find(JsonString(blank_)), std::string::npos) << run.out;
  }
}

TEST_F(ScanCommandTest, PixelLimitIsASetting) {
  TRun run = Scan({"--max-pixels", "3000", blank_});
  EXPECT_EQ(run.status, kError);
  EXPECT_NE(run.err.find("image of 64x48 pixels exceeds the limit of 3000 pixels"),
            std::string::npos)
      << run.err;
  run = Scan({"--max-pixels", "3072", blank_});
  EXPECT_EQ(run.status, kNothingFound);
  EXPECT_EQ(run.err, "");
}

TEST_F(ScanCommandTest, UsageAndExitStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // expected at the start of stdout
    std::string err;  // expected inside stderr
  };
  const Case cases[] = {
      {{"--help"}, kFound, "Usage: quillon-scan", ""},
      {{"--version"}, kFound, "quillon-scan ", ""},
      {{}, kError, "", "no image file given"},
      {{"--format", "PDF_417", "x.png"}, kError, "", "unknown format 'PDF_417'"},
      {{"--format"}, kError, "", "option --format needs a value"},
      {{"--bogus", "x.png"}, kError, "", "unknown option '--bogus'"},
      {{"--max-pixels", "-5", "x.png"}, kError, "", "--max-pixels needs a positive number"},
      {{"--format", "qr_code", "--try-harder", blank_}, kNothingFound, "", ""},
  };
  for (const Case& c : cases) {
    const TRun run = Scan(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

TEST(ResultJsonTest, EscapesTextAndListsEverything) {
  EXPECT_EQ(JsonString("a\"b\\c\n\x01\xC3\xA9\xFF"), "\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\\ufffd\"");
  TReadResult result("x", {0xAB, 0x01},
                     {std::make_shared<TResultPoint>(1.5f, 2), std::make_shared<TResultPoint>(3, 4)},
                     TBarcodeFormat::EAN_13);
  result.putMetadata(TResultMetadataType::POSSIBLE_COUNTRY, std::string("NZ"));
  result.putMetadata(TResultMetadataType::ORIENTATION, 270);
  result.putMetadata(TResultMetadataType::BYTE_SEGMENTS, TByteSegments{{0x41}});
  EXPECT_EQ(ResultJson("f.png", &result, 1.25),
            "{\"file\":\"f.png\",\"found\":true,\"text\":\"x\",\"format\":\"EAN_13\","
            "\"points\":[[1.5,2],[3,4]],\"metadata\":{\"ORIENTATION\":270,"
            "\"BYTE_SEGMENTS\":[\"41\"],\"POSSIBLE_COUNTRY\":\"NZ\"},\"raw_bytes\":\"ab01\","
            "\"results\":[{\"text\":\"x\",\"format\":\"EAN_13\",\"points\":[[1.5,2],[3,4]],"
            "\"metadata\":{\"ORIENTATION\":270,\"BYTE_SEGMENTS\":[\"41\"],"
            "\"POSSIBLE_COUNTRY\":\"NZ\"},\"raw_bytes\":\"ab01\"}],\"decode_ms\":1.25}");
  EXPECT_EQ(ResultJson("g", nullptr, 0),
            "{\"file\":\"g\",\"found\":false,\"results\":[],\"decode_ms\":0}");
}

TEST(ScanBinaryTest, RunsAsAProgram) {
  std::string out;
  EXPECT_EQ(test::RunCommand(std::string(QUILLON_SCAN_BINARY) + " --version", &out), 0);
  EXPECT_EQ(out.rfind("quillon-scan ", 0), 0u) << out;
  EXPECT_EQ(test::RunCommand(std::string(QUILLON_SCAN_BINARY) + " /nonexistent.png 2>/dev/null"),
            kError);
}

}  // namespace
}  // namespace quillon::cli
