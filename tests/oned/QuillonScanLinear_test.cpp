/*
 * Draws one image per case with the zint program, hands all the paths to a single run of the
 * scanner binary and looks for the expected fragments in the JSON lines it prints. Zint must be
 * runnable from the shell, and both programs are expected to exit with 0.
 */
#include <gtest/gtest.h>

#include "support/TestImages.h"

namespace quillon {
namespace {

// The command-line scanner reads every linear symbology from image files and prints the
// supplement and country metadata in its JSON lines.
TEST(QuillonScanLinear, ReadsEverySymbologyFromFiles) {
  test::TTempDir dir;
  struct Case {
    const char* file;
    const char* zint;
    // For the retail symbols the check digit is left out and zint adds it: 590123412345 is read
    // back as 5901234123457. An add-on follows the plus sign.
    const char* data;
    std::vector<std::string> expected;  // fragments of the file's JSON line
  };
  const Case cases[] = {
      {"code128.png", "-b 20 -w 10", "Quillon", {"\"text\":\"Quillon\"", "\"format\":\"CODE_128\""}},
      {"code93.png", "-b 25 -w 10", "Code 93", {"\"text\":\"Code 93\"", "\"format\":\"CODE_93\""}},
      {"itf.png", "-b 3 -w 10", "12345678", {"\"text\":\"12345678\"", "\"format\":\"ITF\""}},
      {"ean13.png", "-b 13", "590123412345+12",
       {"\"text\":\"5901234123457\"", "\"format\":\"EAN_13\"", "\"add_on\":\"12\"",
        "\"ISSUE_NUMBER\":\"12\"", "\"POSSIBLE_COUNTRY\":\"PL\""}},
      {"ean8.png", "-b 13", "9638507+52495",
       {"\"format\":\"EAN_8\"", "\"SUGGESTED_PRICE\":\"$24.95\"", "\"add_on\":\"52495\""}},
      {"upca.png", "-b 34", "01234567890", {"\"text\":\"012345678905\"", "\"format\":\"UPC_A\"",
                                            "\"POSSIBLE_COUNTRY\":\"US/CA\""}},
  };
  std::string files;
  for (const Case& c : cases) {
    const std::string path = (dir / c.file).string();
    ASSERT_EQ(test::RunCommand("zint --scale=1.5 " + std::string(c.zint) + " -o " +
                               test::ShellQuote(path) + " -d " + test::ShellQuote(c.data)),
              0);
    files += ' ';
    files += test::ShellQuote(path);
  }
  std::string output;
  EXPECT_EQ(test::RunCommand(std::string(QUILLON_SCAN_BINARY) + " --json" + files, &output), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string line;
    for (size_t from = 0; from < output.size();) {
      size_t to = output.find('\n', from);
      if (to == std::string::npos) to = output.size();
      const std::string candidate = output.substr(from, to - from);
      // Matched by file name, so the order of the output does not matter; if several lines name
      // the file, the last one is kept.
      if (candidate.find(c.file) != std::string::npos) line = candidate;
      // For a last line without a newline `to` is the output's size, so this step ends the loop.
      from = to + 1;
    }
    ASSERT_FALSE(line.empty()) << output;
    for (const std::string& fragment : c.expected)
      EXPECT_NE(line.find(fragment), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace quillon
