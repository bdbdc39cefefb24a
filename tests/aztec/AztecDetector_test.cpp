/*
 * Reads Aztec symbols from rendered pictures that are turned, seen in perspective or mirrored.
 * `Read` makes a black matrix of a picture and returns the text of every symbol found, so
 * comparing with a list of one text also fails on a symbol that is missed or reported twice.
 */
#include <gtest/gtest.h>

#include <string>

#include "aztec/AztecDetector.h"
#include "support/Distortions.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::TTestImage;

std::vector<std::string> Read(const TTestImage& image) {
  std::vector<std::string> texts;
  for (const auto& symbol : ReadAztecSymbols(test::BlackMatrixOf(image), true)) texts.push_back(symbol.content.message.text);
  return texts;
}

TEST(AztecDetector, ReadsTurnedAndTiltedSymbols) {
  const test::TTempDir dir;
  struct Case {
    const char* name;
    std::string args;
  };
  const std::string data = "AZTEC DETECTOR 0123456789 abcdefghij";
  for (const Case& c : {Case{"compact", "--vers=3"}, Case{"full", "--vers=8"}, Case{"large full", "--vers=20"}}) {
    const TTestImage upright = test::OnCanvas(test::RenderZint(dir, "-b 92 --scale=3 " + c.args, data), 20, 255);
    for (double degrees : {0.0, 17.0, 45.0, 90.0, 200.0, 313.0}) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << degrees);
      EXPECT_EQ(Read(test::Turned(upright, degrees, 255)), std::vector<std::string>{data});
    }
    // The trace inside the loop ended with its scope, so the case is named again. Both distortions
    // below start from the upright picture.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(test::InPerspective(upright, 0.3, 255)), std::vector<std::string>{data}) << "perspective";
    EXPECT_EQ(Read(test::Mirrored(upright)), std::vector<std::string>{data}) << "mirrored";
  }
}

}  // namespace
}  // namespace quillon
