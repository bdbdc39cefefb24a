#include "ScanCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ResultJson.h"
#include "core/ReadResult.h"
#include "quillon/Version.h"
#include "support/QrRendering.h"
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TRun run = Scan({"--json", c.file, blank_});
    EXPECT_EQ(run.status, kError);
    EXPECT_NE(run.err.find("quillon-scan: " + c.file + ": " + c.reason), std::string::npos)
        << run.err;
    // The good file after the bad one is still scanned; the bad one has a line of its own.
    EXPECT_NE(run.out.find(JsonString(blank_)), std::string::npos) << run.out;
    EXPECT_EQ(run.out.rfind("{\"file\":" + JsonString(c.file) + ",\"error\":", 0), 0u)
        << run.out;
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
      {{"--version"}, kFound, "quillon-scan " QUILLON_VERSION_STRING "\n", ""},
      {{}, kError, "", "no image file given"},
      {{"--format", "PDF_418", "x.png"}, kError, "", "unknown barcode format 'PDF_418'"},
      {{"--format=qr,bogus", "x.png"}, kError, "", "unknown barcode format 'bogus'"},
      {{"--format"}, kError, "", "--format: 1 required NAMES missing"},
      {{"--bogus", "x.png"}, kError, "", "not expected: --bogus"},
      {{"--max-pixels", "-5", "x.png"}, kError, "", "--max-pixels: needs a positive number"},
      {{"-j", "many", "x.png"}, kError, "", "--jobs: needs a number of 0 or more, not 'many'"},
      {{"--charset", "NO-SUCH", "x.png"}, kError, "", "unknown character set 'NO-SUCH'"},
      {{"--format", "qr_code", "--try-harder", blank_}, kNothingFound, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const TRun run = Scan(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

TEST(ResultJsonTest, EscapesTextAndListsEverything) {
  EXPECT_EQ(JsonString("a\"b\\c\n\x01\xC3\xA9\xFF"), "\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\xEF\xBF\xBD\"");
  TReadResult result("x", {0xAB, 0x01},
                     {std::make_shared<TResultPoint>(1.5f, 2), std::make_shared<TResultPoint>(3, 4)},
                     TBarcodeFormat::EAN_13);
  result.putMetadata(TResultMetadataType::POSSIBLE_COUNTRY, std::string("NZ"));
  result.putMetadata(TResultMetadataType::ORIENTATION, 270);
  result.putMetadata(TResultMetadataType::BYTE_SEGMENTS, TByteSegments{{0x41}});
  EXPECT_EQ(ResultJson("f.png", &result, 1.25),
            "{\"file\":\"f.png\",\"found\":true,\"text\":\"x\",\"format\":\"EAN_13\","
            "\"points\":[[1.5,2.0],[3.0,4.0]],\"metadata\":{\"ORIENTATION\":270,"
            "\"BYTE_SEGMENTS\":[\"41\"],\"POSSIBLE_COUNTRY\":\"NZ\"},\"raw_bytes\":\"ab01\","
            "\"results\":[{\"text\":\"x\",\"format\":\"EAN_13\",\"points\":[[1.5,2.0],[3.0,4.0]],"
            "\"metadata\":{\"ORIENTATION\":270,\"BYTE_SEGMENTS\":[\"41\"],"
            "\"POSSIBLE_COUNTRY\":\"NZ\"},\"raw_bytes\":\"ab01\",\"position\":[[1.5,2.0],[3.0,4.0]],"
            "\"symbology_identifier\":\"]E0\"}],\"decode_ms\":1.25}");
  EXPECT_EQ(ResultJson("g", nullptr, 0),
            "{\"file\":\"g\",\"found\":false,\"results\":[],\"decode_ms\":0.0}");
  EXPECT_EQ(ErrorJson("h", "empty file"), "{\"file\":\"h\",\"error\":\"empty file\"}");
}

// A folder of images: two QR symbols at the top (one text of two lines), a blank image and a
// file that is no image beside them, and a subfolder with one more symbol.
class ScanFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "sub");
    Write("b.png", "two\nlines");
    Write("a.png", "first");
    test::WriteImageFile(test::TTestImage::Grey(40, 40, 255), dir_ / "c.png");
    WriteText(dir_ / "notes.txt", "not an image");
    Write("sub/d.png", "deeper");
  }
  void Write(const std::string& name, const std::string& text) {
    test::WriteImageFile(test::RenderUpright(test::EncodeQr(text, 1, 'M'), 3), dir_ / name);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  test::TTempDir dir_;
};

TEST_F(ScanFolderTest, FoldersInNameOrderAndRecursively) {
  const std::string folder = dir_.path().string();
  TRun run = Scan({folder});
  EXPECT_EQ(run.status, kNothingFound) << run.err;
  EXPECT_EQ(run.out, Path("a.png") + ": first\n" + Path("b.png") + ": two\\nlines\n");
  run = Scan({"-r", "-q", folder});
  EXPECT_EQ(run.out, "first\ntwo\\nlines\ndeeper\n");
  // The output keeps the input order however the files are shared out among workers.
  run = Scan({"--json", "-j", "3", "-r", folder, folder});
  std::istringstream lines(run.out);
  std::vector<std::string> files;
  for (std::string line; std::getline(lines, line);)
    files.push_back(line.substr(0, line.find(",")));
  const std::vector<std::string> names = {"a.png", "b.png", "c.png", "sub/d.png"};
  ASSERT_EQ(files.size(), 2 * names.size()) << run.out;
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_EQ(files[i], "{\"file\":" + JsonString(Path(names[i % names.size()])));
}

TEST_F(ScanFolderTest, FormatsRawOutputAndStandardInput) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"--format=QR", Path("a.png")}, kFound, "first\n"},
      {{"--format", "ean13,code128", Path("a.png")}, kNothingFound, ""},
      {{"--format=ean13", "--format", "qrcode", Path("a.png")}, kFound, "first\n"},
      {{"--raw", Path("b.png"), Path("a.png")}, kFound, "two\nlinesfirst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const TRun run = Scan(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
  std::string out;
  EXPECT_EQ(test::RunCommand(std::string(QUILLON_SCAN_BINARY) + " --json - < " +
                                 test::ShellQuote(Path("a.png")),
                             &out),
            0);
  EXPECT_EQ(out.rfind("{\"file\":\"-\",\"found\":true,\"text\":\"first\"", 0), 0u) << out;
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
