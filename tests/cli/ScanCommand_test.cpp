/*
 * Checks the scan command from its arguments to its exit status, its output and its messages. Most
 * tests call the command inside the test process through Scan, which captures both streams as
 * strings; a few start the built program to cover standard input and the real exit code. Two
 * fixtures fill a temporary folder with images before each test, one for single files and one for
 * folders. The JSON writers are also called directly with hand-made barcodes, and the keys they
 * print are looked up in the manual page source.
 */
#include "ScanCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "ResultJson.h"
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

// Takes the arguments without a program name. The command must finish before the streams are read,
// so its status is kept in a variable first.
TRun Scan(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunScanCommand(args, out, err);
  return {status, out.str(), err.str()};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
  // before a scan opens the file. Binary mode keeps line ends as given, and an empty text leaves a
  // file of zero bytes.
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test a new folder with one readable image that holds no symbol. Alone it yields
// kNothingFound, so a kError in these tests comes from something else.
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
  // Written whole first and then cut to half its length, so the file still begins as a JPEG and
  // fails only further in. It therefore gets a message of its own rather than "not a readable
  // image".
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
    // The bad file comes first, so output for the blank one shows that the run went on. The blank
    // alone would give kNothingFound; the error takes precedence in the status.
    const TRun run = Scan({"--json", c.file, blank_});
    EXPECT_EQ(run.status, kError);
    EXPECT_NE(run.err.find("quillon-scan: " + c.file + ": " + c.reason), std::string::npos)
        << run.err;
    // The good file after the bad one is still scanned; the bad one has a line of its own.
    EXPECT_NE(run.out.find(JsonString(blank_)), std::string::npos) << run.out;
    // rfind with position 0 matches only at the very start, so the error entry must be the first
    // thing printed, in the order of the arguments.
    EXPECT_EQ(run.out.rfind("{\"file\":" + JsonString(c.file) + ",\"error\":", 0), 0u)
        << run.out;
  }
}

// The blank image has 64 x 48 = 3072 pixels. A limit of 3000 refuses it as an error, while a limit
// of exactly 3072 lets it through, so the limit itself is still allowed.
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
  // No x.png is created here, and an unreadable file would give kError too, so it is the message
  // that shows the option was refused. The row with "-h" alone shows that it is not short for
  // --help: it asks for a file like an empty command line. The last row passes many valid options
  // at once, with values both after a space and after '=', and must leave the blank image merely
  // unread.
  const Case cases[] = {
      {{"--help"}, kFound, "Usage: quillon-scan", ""},
      {{"--version"}, kFound, "quillon-scan " QUILLON_VERSION_STRING "\n", ""},
      {{}, kError, "", "no image file given"},
      {{"--format", "PDF_418", "x.png"}, kError, "", "unknown barcode format 'PDF_418'"},
      {{"--format=qr,bogus", "x.png"}, kError, "", "unknown barcode format 'bogus'"},
      {{"--format"}, kError, "", "--format: 1 required NAME[,NAME...] missing"},
      {{"--bogus", "x.png"}, kError, "", "not expected: --bogus"},
      {{"--max-pixels", "-5", "x.png"}, kError, "", "--max-pixels: needs a positive number"},
      {{"-j", "many", "x.png"}, kError, "", "--jobs: needs a number of 0 or more, not 'many'"},
      {{"--charset", "NO-SUCH", "x.png"}, kError, "", "unknown character set 'NO-SUCH'"},
      {{"--skip-passes", "qr-half,bogus", "x.png"}, kError, "",
       "unknown scan pass 'bogus' (passes: qr-shapes, "},
      {{"--ean-add-ons", "2,3", "x.png"}, kError, "", "EAN add-ons have 2 or 5 digits, not 3"},
      {{"--speed", "slow", "x.png"}, kError, "", "unknown scan speed 'slow'"},
      {{"--threads", "-1", "x.png"}, kError, "", "--threads: needs a number of 0 or more"},
      {{"--itf-lengths", "6,eight", "x.png"}, kError, "",
       "--itf-lengths: needs a positive number, not 'eight'"},
      // Options that shape plain lines mean nothing to JSON; --raw adds no name.
      {{"--json", "--raw", "x.png"}, kError, "", "--json and --raw exclude each other"},
      {{"--json", "-q", "x.png"}, kError, "", "--json and --quiet exclude each other"},
      {{"--symbology", "--json", "x.png"}, kError, "", "--json and --symbology exclude"},
      {{"--raw", "-H", "x.png"}, kError, "", "--raw and --with-filename exclude"},
      {{"-H", "-h", "x.png"}, kError, "", "--with-filename and --no-filename exclude"},
      {{"-h"}, kError, "", "no image file given"},
      {{"--format", "qr_code", "--try-harder", "--no-try-rotate", "--no-try-invert",
        "--code39-check-digit", "--code39-extended", "--codabar-start-stop", "--ean-add-ons=5,2",
        "--itf-lengths", "6,14", "--skip-passes=linear,qr-half", "--speed=FAST", "--threads=2",
        blank_},
       kNothingFound, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const TRun run = Scan(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // An empty string is found in any text, so a row with an empty out or err asks nothing of that
    // stream.
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

// Every field of each symbol, the first one's also at the top; the exact bytes of a line,
// since scripts compare them.
TEST(ResultJsonTest, EscapesTextAndListsEverything) {
  EXPECT_EQ(JsonString("a\"b\\c\n\x01\xC3\xA9\xFF"), "\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\xEF\xBF\xBD\"");
  Barcode barcode;
  barcode.text = "5901234123457";
  // The zero byte must not end the output: two digits per byte give "3500". The raw bytes below
  // come out in lower case as "ab01".
  barcode.bytes = {0x35, 0x00};
  barcode.rawBytes = {0xAB, 0x01};
  barcode.format = BarcodeFormat::EAN_13;
  // 3.004 is expected back as 3.0 while 1.5 stays as it is, so coordinates are rounded before they
  // are written.
  barcode.position = {{1.5f, 2}, {3.004f, 4}};
  barcode.orientation = 270;
  barcode.addOn = "12";
  barcode.symbologyIdentifier = "]E0";
  barcode.metadata = {{"POSSIBLE_COUNTRY", "PL"}, {"ISSUE_NUMBER", "12"}};
  Barcode second;
  second.format = BarcodeFormat::QR_CODE;
  second.version = "2";
  second.structuredAppend = {1, 3, "77"};
  second.gs1 = true;
  second.gs1Elements = {{"10", "BATCH/LOT", "A", ""}};
  const std::string line = ResultJson("f.png", {barcode, second}, 1.25);
  // The ordered type keeps keys as they stand in the line. The plain json type would sort them,
  // and the comparison of structured_append, which starts with "index" before "count", would fail.
  const auto json = nlohmann::ordered_json::parse(line);
  ASSERT_EQ(json["results"].size(), 2u) << line;
  const auto& first = json["results"][0];
  // Walks the fields that are really there, so a field added to the results is checked at the top
  // level without a change here. A key missing at the top reads as null and fails the comparison.
  for (const auto& [key, value] : first.items()) EXPECT_EQ(json[key], value) << key;
  const std::pair<const char*, const char*> kFields[] = {
      {"text", "\"5901234123457\""},    {"bytes", "\"3500\""},
      {"raw_bytes", "\"ab01\""},        {"format", "\"EAN_13\""},
      {"position", "[[1.5,2.0],[3.0,4.0]]"}, {"orientation", "270"},
      {"add_on", "\"12\""},             {"symbology_identifier", "\"]E0\""},
      {"metadata", "{\"ISSUE_NUMBER\":\"12\",\"POSSIBLE_COUNTRY\":\"PL\"}"}};
  // Comparing the dumped form also checks the type: 270 must be a number, since a string would
  // carry quotes. The metadata is given with the country first but expected in key order.
  for (const auto& [key, value] : kFields) EXPECT_EQ(first[key].dump(), value) << key;
  const auto& other = json["results"][1];
  EXPECT_EQ(other["format"], "QR_CODE");
  EXPECT_EQ(other["version"], "2");
  EXPECT_EQ(other["structured_append"].dump(), "{\"index\":1,\"count\":3,\"id\":\"77\"}");
  EXPECT_EQ(other["gs1_elements"].dump(),
            "[{\"ai\":\"10\",\"name\":\"BATCH/LOT\",\"value\":\"A\",\"error\":\"\"}]");
  EXPECT_EQ(json["decode_ms"], 1.25);
  EXPECT_EQ(line.rfind("{\"file\":\"f.png\",\"found\":true,\"text\":", 0), 0u) << line;
  // Without symbols none of the copied fields appear at the top, only the empty list and found as
  // false. The error form below has neither key, so a reader can tell a failed file from one
  // without symbols.
  EXPECT_EQ(ResultJson("g", {}, 0),
            "{\"file\":\"g\",\"found\":false,\"results\":[],\"decode_ms\":0.0}");
  EXPECT_EQ(ErrorJson("h", "empty file"), "{\"file\":\"h\",\"error\":\"empty file\"}");
}

// The manual page's sections come from cli/quillon-scan.h2m: every field the JSON output has
// (those of nested objects in their parent's entry) and every exit status are described there.
TEST(ManPageTest, DescribesEveryJsonFieldAndExitStatus) {
  // If the file cannot be opened, page stays empty and the section checks below fail, so a wrong
  // source folder does not go unnoticed.
  std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/cli/quillon-scan.h2m");
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* section : {"[EXIT STATUS]", "[EXAMPLES]", "[JSON OUTPUT]"})
    EXPECT_NE(page.find(section), std::string::npos) << section;
  // The newline belongs to the search: it stops a name from matching the beginning of a longer
  // one, as ".B text" would match ".B text_size".
  for (int status : {kFound, kNothingFound, kError})
    EXPECT_NE(page.find(".B " + std::to_string(status) + "\n"), std::string::npos) << status;
  // One readable sample and one missing file, so the keys of both the result form and the error
  // form are collected. The names come from real output, so a new field this run prints needs an
  // entry in the page.
  const TRun run = Scan({"--json", "--all", std::string(QUILLON_SOURCE_DIR) + "/samples/qr-hello.png",
                         "/nonexistent.png"});
  std::set<std::string> keys;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const auto json = nlohmann::json::parse(line);
    for (const auto& [key, value] : json.items()) keys.insert(key);
    if (json.contains("results"))
      for (const auto& result : json["results"])
        for (const auto& [key, value] : result.items()) keys.insert(key);
  }
  // Without this check an empty or partial key set would let the loop below pass with little or
  // nothing compared.
  EXPECT_TRUE(keys.count("text") && keys.count("error")) << run.out;
  for (const std::string& name : keys)
    EXPECT_NE(page.find(".B " + name + "\n"), std::string::npos) << name << " is not described";
}

// A folder of images: two QR symbols at the top (one text of two lines), a blank image and a
// file that is no image beside them, and a subfolder with one more symbol.
class ScanFolderTest : public ::testing::Test {
 protected:
  // The subfolder must exist before a file is written into it. "b.png" is written before "a.png",
  // so listing files in order of creation would not give the expected name order.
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
  // Two symbols are read, yet the blank c.png keeps the status at kNothingFound. The text file
  // found in the folder is only counted in a message and does not make the run an error.
  EXPECT_EQ(run.status, kNothingFound) << run.err;
  EXPECT_EQ(run.out, Path("a.png") + ": first\n" + Path("b.png") + ": two\\nlines\n");
  EXPECT_EQ(run.err, "quillon-scan: " + folder + ": 1 file that is not an image skipped\n");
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

// Folder entries are told by their content as named files are: an image without its
// extension is scanned, a text named .png is skipped; a folder without images says so.
TEST_F(ScanFolderTest, FolderFilesAreToldByContent) {
  std::filesystem::create_directories(dir_ / "mixed");
  std::filesystem::copy_file(Path("a.png"), dir_ / "mixed" / "scan0001");
  WriteText(dir_ / "mixed" / "fake.png", "no picture here");
  WriteText(dir_ / "mixed" / "notes.txt", "nor here");
  std::filesystem::create_directories(dir_ / "empty");
  std::filesystem::create_directories(dir_ / "texts");
  WriteText(dir_ / "texts" / "readme", "text");
  struct Case {
    std::string folder;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {Path("mixed"), kFound, "first\n", ": 2 files that are not images skipped\n"},
      {Path("empty"), kNothingFound, "", ": no image files\n"},
      {Path("texts"), kNothingFound, "", ": no image files, 1 file that is not an image skipped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const TRun run = Scan({c.folder});
    EXPECT_EQ(run.status, c.status);
    // Whole streams are compared here, so one summary per folder is allowed and nothing more.
    // Skipped files do not lower the status: "mixed" still counts as found because its one image
    // was read.
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "quillon-scan: " + c.folder + c.err);
  }
  // A folder without images leaves the run's status at "nothing read" beside a good file.
  EXPECT_EQ(Scan({Path("a.png"), Path("empty")}).status, kNothingFound);
}

// Plain lines tell every text apart, and carry the file name, symbology and add-on as asked.
TEST_F(ScanFolderTest, PlainLinesAreLossless) {
  // The file holds a single backslash, printed as two. The next one holds a backslash and the
  // letter n, printed as "a\\nb", so it cannot be confused with the real line break of b.png,
  // which prints as "\n".
  Write("slash.png", "back\\slash");
  Write("escape.png", "a\\nb");
  Write("control.png", std::string("tab\t\r\n\x01") + "\x7f");
  const std::string ean = std::string(QUILLON_SOURCE_DIR) + "/samples/ean13-addon.png";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{Path("slash.png")}, "back\\\\slash\n"},
      {{Path("escape.png")}, "a\\\\nb\n"},
      {{Path("b.png")}, "two\\nlines\n"},
      {{Path("control.png")}, "tab\\t\\r\\n\\x01\\x7F\n"},
      {{"-H", Path("a.png")}, Path("a.png") + ": first\n"},
      {{"-h", Path("a.png"), Path("slash.png")}, "first\nback\\\\slash\n"},
      {{"--symbology", ean}, "EAN_13:5901234123457 12\n"},
      {{"--symbology", "-H", Path("a.png")}, Path("a.png") + ": QR_CODE:first\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const TRun run = Scan(c.args);
    EXPECT_EQ(run.status, kFound) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// --raw writes a binary payload's bytes, not their reading as text.
TEST_F(ScanFolderTest, RawWritesTheBytes) {
  // The length is given because the data starts with a zero byte, at which a plain literal would
  // end. C3 followed by 28 is not valid UTF-8, so output that went through text conversion would
  // not equal the payload.
  const std::string payload("\x00\xFF\x80\nA\xC3\x28\x1B", 8);
  test::WriteImageFile(test::RenderUpright(test::EncodeQr(payload, 2, 'M', "-8"), 3),
                       dir_ / "binary.png");
  const TRun run = Scan({"--raw", Path("binary.png")});
  EXPECT_EQ(run.status, kFound) << run.err;
  EXPECT_EQ(run.out, payload);
}

// Light symbols on a dark ground are read by passes of their own, which a switch leaves out.
TEST_F(ScanFolderTest, InvertedSymbolsOnlyWithTheirPasses) {
  test::TTestImage image = test::RenderUpright(test::EncodeQr("light", 1, 'M'), 3);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.setGrey(x, y, 255 - image.grey(x, y));
  test::WriteImageFile(image, dir_ / "inverted.png");
  // The default run must succeed first; only then does the failure below show the effect of the
  // switch and not of an unreadable image.
  EXPECT_EQ(Scan({Path("inverted.png")}).out, "light\n");
  EXPECT_EQ(Scan({"--no-try-invert", Path("inverted.png")}).status, kNothingFound);
}

TEST_F(ScanFolderTest, FormatsRawOutputAndStandardInput) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  // The raw row expects the second text directly after the first, with no line end added between
  // files and in the order given. The row with two --format options shows that the second is not
  // ignored: ean13 alone would not read a QR symbol.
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
  // The shell does the redirection, so the path is quoted for it. In the output the input is named
  // "-", just as it was given.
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
  // Only the exit code is of interest here, so the error message is sent away. It must equal the
  // status that RunScanCommand returns for an unreadable file.
  EXPECT_EQ(test::RunCommand(std::string(QUILLON_SCAN_BINARY) + " /nonexistent.png 2>/dev/null"),
            kError);
}

}  // namespace
}  // namespace quillon::cli
