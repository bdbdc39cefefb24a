/*
 * Covers what the linear readers do together: which ones a POSSIBLE_FORMATS hint selects, in what
 * order they are asked, and how they behave on rows without a symbol and on several threads. The
 * selection is checked by looking at the types in the reader lists, the order by scanning two
 * symbols that share their rows. The robustness test calls DecodeRow on each reader directly. The
 * thread test compares concurrent scans with results taken beforehand on a single thread.
 */
#include "oned/MultiFormatOneDReader.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <typeinfo>

#include "core/Exceptions.h"
#include "scan/ScanManager.h"
#include "oned/CodaBarReader.h"
#include "oned/Code128Reader.h"
#include "oned/Code39Reader.h"
#include "oned/Code93Reader.h"
#include "oned/EAN13Reader.h"
#include "oned/EAN8Reader.h"
#include "oned/ITFReader.h"
#include "oned/MultiFormatUPCEANReader.h"
#include "oned/UPCEANExtensionSupport.h"
#include "oned/UPCEReader.h"
#include "support/Rows.h"
#include "support/Zint.h"

namespace quillon {
namespace {

// A template because the combined reader and the UPC/EAN reader hold lists of different element
// types.
template <typename Reader>
std::vector<std::string> Kinds(const std::vector<std::unique_ptr<Reader>>& readers) {
  std::vector<std::string> kinds;
  for (const auto& reader : readers) {
    // typeid on a reference to a polymorphic object gives its dynamic type. The comparison is
    // exact, so an instance of a class derived from one of these would be listed as "?".
    const auto& r = *reader;
    if (typeid(r) == typeid(TMultiFormatUPCEANReader)) kinds.push_back("UPC/EAN");
    else if (typeid(r) == typeid(TCode93Reader)) kinds.push_back("Code 93");
    else if (typeid(r) == typeid(TCode128Reader)) kinds.push_back("Code 128");
    else if (typeid(r) == typeid(TITFReader)) kinds.push_back("ITF");
    else if (typeid(r) == typeid(TCode39Reader)) kinds.push_back("Code 39");
    else if (typeid(r) == typeid(TCodaBarReader)) kinds.push_back("Codabar");
    else if (typeid(r) == typeid(TEAN13Reader)) kinds.push_back("EAN-13");
    else if (typeid(r) == typeid(TEAN8Reader)) kinds.push_back("EAN-8");
    else if (typeid(r) == typeid(TUPCEReader)) kinds.push_back("UPC-E");
    else kinds.push_back("?");
  }
  return kinds;
}

TEST(MultiFormatOneDReader, ChoosesReadersFromPossibleFormats) {
  using F = TBarcodeFormat;
  const std::vector<std::string> all = {"UPC/EAN", "Code 93", "Code 128", "ITF", "Code 39",
                                        "Codabar"};
  struct Case {
    const char* name;
    std::optional<TBarcodeFormatList> formats;
    std::vector<std::string> readers;
    std::vector<std::string> upcean;  // the UPC/EAN reader's own list
  };
  // A hint naming no format that has a reader here gives the full list, as for QR code and MSI.
  // The order is the list's own, not the hint's: {ITF, CODE_93} still gives Code 93 first. UPC-A
  // alone leaves the UPC/EAN reader with all three of its readers.
  const Case cases[] = {
      {"no hints", std::nullopt, all, {"EAN-13", "EAN-8", "UPC-E"}},
      {"QR code only", TBarcodeFormatList{F::QR_CODE}, all, {"EAN-13", "EAN-8", "UPC-E"}},
      {"Code 39 only", TBarcodeFormatList{F::CODE_39}, {"Code 39"}, {}},
      {"Codabar by its old name", TBarcodeFormatList{F::OTHER_1D_2}, {"Codabar"}, {}},
      {"MSI only, no reader", TBarcodeFormatList{F::MSI}, all, {"EAN-13", "EAN-8", "UPC-E"}},
      {"all linear", TBarcodeFormatList{F::ALL_1D}, all, {"EAN-13", "EAN-8", "UPC-E"}},
      {"Code 128 and EAN-8", TBarcodeFormatList{F::CODE_128, F::EAN_8}, {"UPC/EAN", "Code 128"},
       {"EAN-8"}},
      {"UPC-E only", TBarcodeFormatList{F::UPC_E}, {"UPC/EAN"}, {"UPC-E"}},
      {"UPC-A only", TBarcodeFormatList{F::UPC_A}, {"UPC/EAN"}, {"EAN-13", "EAN-8", "UPC-E"}},
      {"EAN-13 only", TBarcodeFormatList{F::EAN_13}, {"UPC/EAN"}, {"EAN-13"}},
      {"ITF and Code 93", TBarcodeFormatList{F::ITF, F::CODE_93}, {"Code 93", "ITF"}, {}},
      {"Codabar and EAN-8", TBarcodeFormatList{F::CODABAR, F::EAN_8}, {"UPC/EAN", "Codabar"},
       {"EAN-8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THintDictionary hints;
    if (c.formats) hints.Add(TDecodeHintType::POSSIBLE_FORMATS, *c.formats);
    // Without formats the reader gets a null pointer, not an empty dictionary, so the first case
    // covers construction with no hints at all.
    const TMultiFormatOneDReader reader(c.formats ? &hints : nullptr);
    EXPECT_EQ(Kinds(reader.readers()), c.readers);
    if (c.upcean.empty()) continue;
    // In each case with a UPC/EAN list that reader comes first, hence index 0. The cast to a
    // reference throws std::bad_cast if another kind stands there.
    const auto& upcean = dynamic_cast<const TMultiFormatUPCEANReader&>(*reader.readers()[0]);
    EXPECT_EQ(Kinds(upcean.readers()), c.upcean);
  }
}

TEST(MultiFormatOneDReader, PossibleFormatsOfAnotherKindIsAnInvalidCast) {
  THintDictionary hints;
  hints.Add(TDecodeHintType::POSSIBLE_FORMATS, std::string("CODE_128"));
  // The braces matter: with parentheses the statement would be parsed as the declaration of a
  // reference named hints.
  EXPECT_THROW(TMultiFormatOneDReader{&hints}, TInvalidCastError);
  EXPECT_THROW(TMultiFormatUPCEANReader{&hints}, TInvalidCastError);
}

// Two symbols side by side on a white canvas, as tall as the shorter one.
test::TTestImage SideBySide(const test::TTestImage& left, const test::TTestImage& right) {
  // Taking the smaller height makes each row cross both images; below the shorter one a row could
  // meet only one symbol, and the order of the readers would no longer decide.
  const int height = std::min(left.height, right.height);
  test::TTestImage both = test::TTestImage::Grey(left.width + right.width, height, 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < left.width; ++x) both.setGrey(x, y, left.grey(x, y));
    for (int x = 0; x < right.width; ++x) both.setGrey(left.width + x, y, right.grey(x, y));
  }
  return both;
}

TEST(MultiFormatOneDReader, ReadersAreAskedInListOrder) {
  test::TTempDir dir;
  const test::TTestImage code128 = test::RenderZint(dir, "-b 20 --scale=1.5 -w 10", "RIGHT");
  // zint gets 12 digits and appends the check digit. The weighted sum is 20 + 3 * 23 = 89, so the
  // digit is 1 and the text read ends in 1.
  const test::TTestImage ean13 = test::RenderZint(dir, "-b 13 --scale=1.5", "400638133393");
  const test::TTestImage itf = test::RenderZint(dir, "-b 3 --scale=1.5 -w 10", "12345678");
  struct Case {
    const char* name;
    test::TTestImage image;
    TBarcodeFormatList formats;
    std::string text;
  };
  // In the last case the ITF symbol stands on the left and is still not the one returned, so the
  // order of the readers counts and not the position in the row.
  const Case cases[] = {
      // Both readers find their symbol on these rows; the earlier reader's is returned.
      {"EAN-13 before Code 128", SideBySide(ean13, code128), {}, "4006381333931"},
      {"Code 128 alone", SideBySide(ean13, code128), {TBarcodeFormat::CODE_128}, "RIGHT"},
      {"Code 128 before ITF", SideBySide(itf, code128), {}, "RIGHT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THintDictionary hints;
    if (!c.formats.empty()) hints.Add(TDecodeHintType::POSSIBLE_FORMATS, c.formats);
    TScanManager manager(TBarcodeFormat::AUTO, &hints);
    auto result = manager.Scan(c.image.view());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), c.text);
  }
}

// Every DecodeRow of the subsystem, fed rows no symbol made: random bits of several
// densities and lengths, and rows of extreme run lengths. None may raise or read outside
// the row (the sanitizer build checks the latter).
TEST(LinearReaders, SurviveRandomAndExtremeRows) {
  std::vector<TBitArray> rows;
  // A fixed seed repeats the same rows on each run of a build, so the row number in a failure
  // message is enough to find the row again.
  std::mt19937 random(12345);
  // The short sizes leave no room for a symbol, and 31, 32 and 33 lie on either side of a 32-bit
  // word. Ten sizes with five densities make 50 rows.
  for (int size : {0, 1, 2, 3, 31, 32, 33, 95, 640, 4097}) {
    for (int density : {1, 10, 50, 90, 99}) {
      TBitArray row(size);
      std::uniform_int_distribution<int> percent(0, 99);
      // percent gives 0 to 99, so density 1 sets a pixel only on a 0, about one in a hundred.
      for (int i = 0; i < size; ++i) row.SetBit(i, percent(random) < density);
      rows.push_back(row);
    }
  }
  // Runs drawn from 1 to 6 pixels: symbol-like widths that make many partial matches.
  for (int n = 0; n < 300; ++n) {
    std::vector<int> widths;
    std::uniform_int_distribution<int> width(1, 6);
    std::uniform_int_distribution<int> count(1, 200);
    for (int k = count(random); k > 0; --k) widths.push_back(width(random));
    // Subtracting 1 makes the margins 0 to 5 pixels, so some rows begin or end with a bar right at
    // the edge.
    rows.push_back(test::RowOfRuns(widths, width(random) - 1, width(random) - 1));
  }
  // 4,194,304 pixels. The product of two such runs is 2^44, and one run times 512 is 2^31; both
  // are beyond a 32-bit int, so arithmetic that scales widths is put to the test.
  const int huge = 1 << 22;
  rows.push_back(test::RowOfRuns({huge}));                       // all black
  rows.push_back(TBitArray(huge));                               // all white
  rows.push_back(test::RowOfRuns({1, huge, 1, 1, huge, 1, 1}));  // giant spaces
  rows.push_back(test::RowOfRuns({huge, 1, 1, 1, huge}, 3, 0));  // giant bars
  rows.push_back(test::RowOfRuns({huge / 4, huge / 4, huge / 4, huge / 4, huge / 4, huge / 4}, 1));
  {
    std::vector<int> ones(5000, 1);
    rows.push_back(test::RowOfRuns(ones));  // one-pixel runs
  }

  THintDictionary allHints;
  allHints.Add(TDecodeHintType::ASSUME_GS1);
  // A length of 2 lets the ITF reader accept a single digit pair, so short chance matches get past
  // its length rule.
  allHints.Add(TDecodeHintType::ALLOWED_LENGTHS, std::vector<int>{2});
  allHints.Add(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, std::vector<int>{2});
  allHints.Add(TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
  allHints.Add(TDecodeHintType::USE_CODE_39_EXTENDED_MODE);
  allHints.Add(TDecodeHintType::RETURN_CODABAR_START_END);
  std::vector<std::unique_ptr<TOneDReader>> readers;
  readers.push_back(std::make_unique<TCode128Reader>());
  readers.push_back(std::make_unique<TCode93Reader>());
  readers.push_back(std::make_unique<TITFReader>());
  readers.push_back(std::make_unique<TCode39Reader>());
  readers.push_back(std::make_unique<TCodaBarReader>());
  readers.push_back(std::make_unique<TEAN13Reader>());
  readers.push_back(std::make_unique<TEAN8Reader>());
  readers.push_back(std::make_unique<TUPCEReader>());
  // These two are built without hints and so hold their full reader lists, while each DecodeRow
  // call below still passes its own hint set.
  readers.push_back(std::make_unique<TMultiFormatUPCEANReader>(nullptr));
  readers.push_back(std::make_unique<TMultiFormatOneDReader>(nullptr));
  const THintDictionary* hintSets[] = {nullptr, &allHints};
  TUPCEANExtensionSupport extension;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TBitArray& row = rows[i];
    for (const auto& reader : readers) {
      for (const THintDictionary* hints : hintSets) {
        std::unique_ptr<TReadResult> result;
        // The assignment sits inside the macro so that the result can be used after it. A raise
        // ends the test at once and names the row.
        ASSERT_NO_THROW(result = reader->DecodeRow(static_cast<int>(i), row, hints)) << "row " << i;
        if (result) {
          EXPECT_FALSE(result->ResultPoints().empty());
        }
      }
    }
    // The supplement decoder is called apart from the readers because it takes an offset to start
    // from. row.Size() is one past the last pixel, and for the empty row all three offsets are 0.
    for (int offset : {0, row.Size() / 2, row.Size()})
      ASSERT_NO_THROW(extension.decodeRow(1, row, offset)) << "row " << i;
  }
}

// Text, supplement and country of a scan, or "(nothing)".
std::string Summary(const TReadResult* result) {
  if (result == nullptr) return "(nothing)";
  std::string summary = result->Text();
  if (!result->ResultMetaData()) return summary;
  // The fixed key order gives the same string for the same result, the supplement before the
  // country. std::get throws if a value under either key is not a string.
  for (auto key : {TResultMetadataType::UPC_EAN_EXTENSION, TResultMetadataType::POSSIBLE_COUNTRY}) {
    if (auto it = result->ResultMetaData()->find(key); it != result->ResultMetaData()->end())
      summary += "|" + std::get<std::string>(it->second);
  }
  return summary;
}

// Each manager owns its readers' scratch state: managers on separate threads read what a
// lone scan reads.
TEST(LinearReaders, SeparateManagersScanOnSeparateThreads) {
  test::TTempDir dir;
  const std::vector<test::TTestImage> images = {
      test::RenderZint(dir, "-b 13 --scale=1.5", "590123412345+52495"),
      test::RenderZint(dir, "-b 13 --scale=1.5", "9638507+12"),
      test::RenderZint(dir, "-b 25 --scale=1.5 -w 10", "Code 93 threads"),
      test::RenderZint(dir, "-b 20 --scale=1.5 -w 10", "Code 128 threads"),
      test::RenderZint(dir, "-b 3 --scale=1.5 -w 10", "1234567890"),
  };
  std::vector<std::string> expected;
  for (const auto& image : images) {
    TScanManager manager;
    auto result = manager.Scan(image.view());
    ASSERT_NE(result, nullptr);
    expected.push_back(Summary(result.get()));
  }
  // One counter a thread, allocated before the threads start and never resized, so no two threads
  // write the same element and no lock is needed.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run. The images,
    // expected texts and counters are captured by reference and outlive the threads, which are
    // joined below.
    threads.emplace_back([&, t] {
      TScanManager manager;
      for (int round = 0; round < 40; ++round) {
        // Each thread starts at a different image. 40 rounds over 5 images let it read each one 8
        // times, switching symbology between scans on the same manager.
        const size_t i = (round + t) % images.size();
        if (Summary(manager.Scan(images[i].view()).get()) != expected[i]) ++mismatches[t];
      }
    });
  }
  // Joining comes before the counters are read, and destroying a thread that is still joinable
  // would end the program.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace quillon
