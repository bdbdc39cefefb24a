/*
 * Drives the zint command-line encoder to make symbols for tests, then reads them back or compares
 * their modules. Each run takes one of two paths: a PNG loaded as an image, or a hexadecimal dump
 * parsed into rows, from which the grid and the run lengths are derived. The images go to the
 * scanner or the binarizer, either as rendered or after an in-memory rotation, blur or noise. A
 * failed zint run is recorded as a non-fatal test failure, so the caller carries on with an empty
 * or 1 x 1 result.
 */
#include "support/Zint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <random>
#include <sstream>

#include "core/BinaryBitmap.h"
#include "core/HybridBinarizer.h"
#include "core/RGBLuminanceSource.h"
#include "scan/ScanManager.h"

namespace quillon::test {

TTestImage RenderZint(const TTempDir& dir, const std::string& args, const std::string& data) {
  static std::atomic<int> counter{0};
  // The counter gives each render in this process its own file name, so several renders can share
  // one dir without overwriting each other.
  const std::filesystem::path file = dir / ("zint" + std::to_string(counter++) + ".png");
  std::string output;
  // args reaches the shell as written so that it can hold several options; the path and the data
  // are quoted to stay one argument each.
  const std::string command = "zint " + args + " -o " + ShellQuote(file.string()) + " -d " +
                              ShellQuote(data) + " 2>&1";
  if (RunCommand(command, &output) != 0 || !std::filesystem::exists(file)) {
    ADD_FAILURE() << command << ": " << output;
    return {};
  }
  return LoadImageFile(file);
}

std::vector<std::vector<bool>> ZintDump(const std::string& args, const std::string& data) {
  // Warnings on stderr would run into the last row.
  std::string dump;
  const std::string command = "zint " + args + " --dump -d " + ShellQuote(data);
  // A failing command is run a second time with stderr merged in, because the first run discarded
  // the message that explains the failure.
  if (RunCommand(command + " 2>/dev/null", &dump) != 0) {
    RunCommand(command + " 2>&1", &dump);
    ADD_FAILURE() << command << ": " << dump;
    return {};
  }
  std::vector<std::vector<bool>> rows;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    std::vector<bool>& row = rows.emplace_back();
    for (char c : line) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
      // Digits are expanded from the high bit down, so "A" (10, binary 1010) gives dark, light,
      // dark, light.
      const int nibble = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
      for (int bit = 3; bit >= 0; --bit) row.push_back(((nibble >> bit) & 1) != 0);
    }
  }
  return rows;
}

TBitMatrix ZintModules(const std::string& args, const std::string& data, int width) {
  const std::vector<std::vector<bool>> rows = ZintDump(args, data);
  if (rows.empty()) return TBitMatrix(1);
  // A square symbol with 21 rows has 6 digits a row, thus 24 modules; taking the width from the
  // row count drops the 3 padding modules.
  if (width == 0) width = static_cast<int>(rows.size());
  TBitMatrix modules(width, static_cast<int>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (int x = 0; x < width && x < static_cast<int>(rows[y].size()); ++x)
      modules.SetBit(x, static_cast<int>(y), rows[y][static_cast<size_t>(x)]);
  return modules;
}

std::vector<int> ZintRuns(const std::string& args, const std::string& data) {
  const std::vector<std::vector<bool>> rows = ZintDump(args, data);
  if (rows.empty()) return {};
  std::vector<bool> modules = rows.front();
  // The last hexadecimal digit pads the row with light modules.
  while (!modules.empty() && !modules.back()) modules.pop_back();
  // A symbol that starts light (DataBar's guard) starts where its quiet zone ends.
  modules.erase(modules.begin(), std::find(modules.begin(), modules.end(), true));
  std::vector<int> runs;
  for (size_t i = 0; i < modules.size(); ++i) {
    // The test for i == 0 comes first: it opens the first run and keeps modules[i - 1] in range.
    // Modules 1101 give the runs 2, 1, 1. Both ends are dark after the trimming, so the number of
    // runs is odd unless the row was all light, which gives none.
    if (i == 0 || modules[i] != modules[i - 1]) runs.push_back(0);
    ++runs.back();
  }
  return runs;
}

TBitMatrix BlackMatrixOf(const TTestImage& image) {
  TBinaryBitmap bitmap(std::make_shared<THybridBinarizer>(
      std::make_shared<TRGBLuminanceSource>(image.view(), image.width, image.height)));
  const TBitMatrix* matrix = bitmap.BlackMatrix();
  // The matrix is returned by value, so the result does not depend on the local bitmap.
  return matrix ? *matrix : TBitMatrix(1);
}

std::vector<std::string> ScanAllTexts(const TTestImage& image, TBarcodeFormat format) {
  TScanManager manager(format, nullptr);
  std::vector<std::string> texts;
  for (const auto& result : manager.ScanAll(image.view())) texts.push_back(result->Text());
  // Sorting makes the result independent of the order in which symbols are found; equal texts are
  // all kept.
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::unique_ptr<TReadResult> ScanFirst(const TTestImage& image, const THintDictionary* hints,
                                       TScanPassSet skipped) {
  TScanManager manager(TBarcodeFormat::AUTO, hints, skipped);
  return manager.Scan(image.view());
}

namespace {

// A failed read becomes the text "(nothing)", so expectations can compare strings without checking
// for null and can also expect a failure.
std::string ScannedText(const TTestImage& image, const THintDictionary* hints = nullptr,
                        TScanPassSet skipped = {}) {
  const auto result = ScanFirst(image, hints, skipped);
  return result ? result->Text() : "(nothing)";
}

}  // namespace

void ExpectReadsUnderDistortions(const std::string& symbology, const std::string& data,
                                 const std::string& text) {
  // This set is passed as the passes to skip, which leaves the reading to the rows.
  const TScanPassSet rowsOnly = ScanPassesNamed("linear");
  const TTempDir dir;
  for (int module = 2; module <= 5; ++module) {
    for (const char* whitespace : {"-w 10", "-w 0"}) {
      SCOPED_TRACE(testing::Message() << module << " px " << whitespace);
      // The scale is half the module's pixels: 3 pixels give 1.5.
      const TTestImage image = RenderZint(
          dir, symbology + " --scale=" + std::to_string(module / 2.0) + " " + whitespace, data);
      EXPECT_EQ(ScannedText(image, nullptr, rowsOnly), text);
      EXPECT_EQ(ScannedText(Rotated180(image), nullptr, rowsOnly), text) << "upside down";
    }
  }
  // Blur and noise spoil most rows; the scan's further passes may read what they leave.
  const TTestImage image = RenderZint(dir, symbology + " --scale=1.5 -w 10", data);
  EXPECT_EQ(ScannedText(BoxBlurred(image, 1)), text) << "blurred";
  EXPECT_EQ(ScannedText(WithNoise(image, 40, 3)), text) << "noise";
  // Noise is added after the blur, which would otherwise average much of it away.
  EXPECT_EQ(ScannedText(WithNoise(BoxBlurred(image, 1), 25, 5)), text) << "blurred with noise";

  // The rows read a quarter-turned symbol only when trying harder; the further linear passes
  // read it at any angle.
  const TTestImage turned = RenderZint(dir, symbology + " --scale=1.5 -w 10 --rotate=90", data);
  EXPECT_EQ(ScannedText(turned, nullptr, rowsOnly), "(nothing)") << "turned";
  EXPECT_EQ(ScannedText(turned), text) << "turned, further passes";
  THintDictionary hints;
  hints.Add(TDecodeHintType::TRY_HARDER);
  EXPECT_EQ(ScannedText(turned, &hints, rowsOnly), text) << "turned, trying harder";
}

// Pixel (x, y) lands on (width - 1 - x, height - 1 - y): in a 4 x 2 image (0, 0) goes to (3, 1).
// Every pixel is overwritten, so the initial 255 does not show.
TTestImage Rotated180(const TTestImage& image) {
  TTestImage turned = TTestImage::Grey(image.width, image.height, 255);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      turned.setGrey(image.width - 1 - x, image.height - 1 - y, image.grey(x, y));
  return turned;
}

TTestImage BoxBlurred(const TTestImage& image, int radius) {
  TTestImage blurred = image;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      int sum = 0;
      int count = 0;
      for (int dx = -radius; dx <= radius; ++dx) {
        // Past an edge the border pixel is repeated, so count is 2 * radius + 1 everywhere. With
        // radius 1, x = 0 averages pixels 0, 0 and 1. Sums read from image, not blurred, so
        // averaged pixels do not feed their neighbours.
        const int sx = std::clamp(x + dx, 0, image.width - 1);
        sum += image.grey(sx, y);
        ++count;
      }
      blurred.setGrey(x, y, static_cast<uint8_t>(sum / count));
    }
  return blurred;
}

TTestImage WithNoise(const TTestImage& image, int amplitude, unsigned seed) {
  TTestImage noisy = image;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-amplitude, amplitude);
  // Noise is drawn row by row, one value a pixel, so the pattern depends on the image's width as
  // well as the seed. Clamping keeps 250 + 40 at 255; the cast alone would wrap it to 34.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      noisy.setGrey(x, y, static_cast<uint8_t>(std::clamp(image.grey(x, y) + noise(random), 0, 255)));
  return noisy;
}

}  // namespace quillon::test
