#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/BitMatrix.h"
#include "core/DecodeHintType.h"
#include "core/ReadResult.h"
#include "scan/ScanPasses.h"
#include "support/TestImages.h"

namespace quillon::test {

// Renders a symbol with the zint command-line encoder into dir and loads it; args are zint's
// own options, e.g. "-b 20 --scale=1 -w 10" (the data is quoted here). Fails the test and
// returns an empty image when zint refuses.
TTestImage RenderZint(const TTempDir& dir, const std::string& args, const std::string& data);

// The rows of zint's module dump for args and data, dark modules true; each row as many
// modules as its hexadecimal digits hold. Fails the test and returns nothing when zint refuses.
std::vector<std::vector<bool>> ZintDump(const std::string& args, const std::string& data);
// The dump as a module grid width modules wide (0: as wide as it is high, for square
// symbols whose rows are padded to whole digits).
TBitMatrix ZintModules(const std::string& args, const std::string& data, int width = 0);

// The runs of the first row of zint's module dump for args and data, in modules, from the
// first dark one (a linear symbol without its quiet zones). Fails the test and returns nothing when
// zint refuses.
std::vector<int> ZintRuns(const std::string& args, const std::string& data);

// The black matrix of image as the readers get it (the hybrid binarizer's); a 1 x 1 light
// matrix when the binarizer gives none.
TBitMatrix BlackMatrixOf(const TTestImage& image);
// The texts of every symbol of format a scan of image finds, sorted.
std::vector<std::string> ScanAllTexts(const TTestImage& image, TBarcodeFormat format);

// The first symbol a scan with no format restriction finds in image, or null.
std::unique_ptr<TReadResult> ScanFirst(const TTestImage& image,
                                       const THintDictionary* hints = nullptr,
                                       TScanPassSet skipped = {});

// Expects a linear symbol zint renders from symbology (its options, e.g. "-b 8") and data
// to scan as text at 2 to 5 pixels a module with and without 10 modules of whitespace,
// upright and upside down; at 3 pixels a module blurred, with noise and with both; and turned
// a quarter only with TRY_HARDER.
void ExpectReadsUnderDistortions(const std::string& symbology, const std::string& data,
                                 const std::string& text);

// In-process changes to a test image (greyscale images; every channel is set alike).
TTestImage Rotated180(const TTestImage& image);
// Each pixel averaged with its horizontal neighbours over radius pixels.
TTestImage BoxBlurred(const TTestImage& image, int radius);
// Uniform noise of at most amplitude grey levels, reproducible from seed.
TTestImage WithNoise(const TTestImage& image, int amplitude, unsigned seed);

}  // namespace quillon::test
