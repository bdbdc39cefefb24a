/*
 * Drives the row search of TOneDReader::Decode without real pixels or a real barcode, then checks
 * recordPattern and patternVariance on hand-made runs. A recording binarizer supplies the rows and
 * logs which were asked for; a recording reader receives the DecodeRow calls, logs them and
 * answers on chosen rows. Both logs are in call order, so the tests can compare the course of the
 * search as well as its result. The two fakes share one convention: a row is handed out with its
 * black bit at index 0, so a row that is white there has been reversed.
 */
#include "oned/OneDReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/Binarizer.h"
#include "core/BinaryBitmap.h"
#include "core/RGBLuminanceSource.h"
#include "support/Rows.h"

namespace quillon {
namespace {

using test::RowOfRuns;

// Hands out rows whose first bit marks them, records which rows were asked for, and refuses
// the rows in `missing`.
class TRecordingBinarizer : public TBinarizer {
 public:
  // The source gets a null pixel pointer because only its width and height matter here: the rows
  // come from GetBlackRow, which never looks at it.
  TRecordingBinarizer(int width, int height, std::vector<int>* asked, std::vector<int> missing = {})
      : TBinarizer(std::make_shared<TRGBLuminanceSource>(TBitmapView{nullptr, width, height},
                                                         width, height)),
        asked_(asked),
        missing_(std::move(missing)) {}

  TBitArray* GetBlackRow(int y, TBitArray& row) override {
    // Logged before the refusal below, so the list holds the rows wanted, not the rows delivered.
    asked_->push_back(y);
    for (int m : missing_)
      if (m == y) return nullptr;
    // Bits left in the caller's array would blur the mark. The mark also needs a row wider than
    // one pixel, since a one-pixel row looks the same reversed.
    row.Clear();
    row.SetBit(0, true);  // the forward row starts black, the reversed one ends black
    return &row;
  }
  std::unique_ptr<TBitMatrix> BlackMatrix() override { return nullptr; }
  std::unique_ptr<TBinarizer> createBinarizer(
      std::shared_ptr<const TLuminanceSource> source) const override {
    // The new binarizer gets the same log, so rows asked of a derived image, such as a turned one,
    // are appended to those of the first.
    return std::make_unique<TRecordingBinarizer>(source->Width(), source->Height(), asked_,
                                                 missing_);
  }

 private:
  // Not owned: the vector must outlive the image. The tests declare it before the image.
  std::vector<int>* asked_;
  std::vector<int> missing_;
};

struct TAttempt {
  int row;
  bool reversed;
  bool sawCallback;
};

// Records every DecodeRow; answers (with points (10, row), (20, row) and (30, row)) on
// `answerRow` and `moreRows` in the given direction (or both), and only on rows `answerWidth` wide when
// that is set. The answer is "found" as a `format` symbol, or "found <row>" with `textPerRow`.
class TRecordingReader : public TOneDReader {
 public:
  std::vector<TAttempt> attempts;
  // -1 matches no row, so a reader left at its defaults never answers and the whole search becomes
  // visible.
  int answerRow = -1;
  std::vector<int> moreRows;
  bool answerReversed = false;
  bool bothDirections = false;
  int answerWidth = -1;
  TBarcodeFormat format = TBarcodeFormat::CODE_128;
  bool textPerRow = false;

  std::unique_ptr<TReadResult> DecodeRow(int rowNumber, const TBitArray& row,
                                         const THintDictionary* hints) override {
    // Bit 0 is black in a row as handed out, so white there means the row was reversed on the way.
    const bool reversed = !row.GetBit(0);
    attempts.push_back(
        {rowNumber, reversed, HasHint(hints, TDecodeHintType::NEED_RESULT_POINT_CALLBACK)});
    const bool answers = rowNumber == answerRow ||
                         std::find(moreRows.begin(), moreRows.end(), rowNumber) != moreRows.end();
    // With bothDirections set, answerReversed no longer matters.
    if (!answers || (!bothDirections && reversed != answerReversed)) return nullptr;
    if (answerWidth >= 0 && row.Size() != answerWidth) return nullptr;
    const float y = static_cast<float>(rowNumber);
    // The x values are the same in either direction, that is, in the coordinates of the row as
    // passed in. Turning them into image coordinates is left to Decode.
    return std::make_unique<TReadResult>(
        textPerRow ? "found " + std::to_string(rowNumber) : "found", TByteArray{},
        TResultPoints{std::make_shared<TResultPoint>(10.0f, y),
                      std::make_shared<TResultPoint>(20.0f, y),
                      std::make_shared<TResultPoint>(30.0f, y)},
        format);
  }
};

std::vector<int> ForwardRows(const TRecordingReader& reader) {
  std::vector<int> rows;
  for (const TAttempt& a : reader.attempts)
    if (!a.reversed) rows.push_back(a.row);
  return rows;
}

TEST(OneDReaderRowSearch, VisitsRowsFromTheMiddleOutwards) {
  struct Case {
    int height;
    bool tryHarder;
    std::vector<int> rows;
  };
  std::vector<int> all300;
  // Odd steps lie above the middle, even ones below: x = 1 gives 149, x = 2 gives 151, x = 298
  // gives 299 and x = 299 gives 0, so 300 steps cover the 300 rows once each.
  for (int x = 0; x < 300; ++x) all300.push_back(150 + ((x & 1) ? -((x + 1) >> 1) : (x + 1) >> 1));
  // A height of 100 moves 3 rows at a time and a height of 20 moves 1, and both stop after 15
  // rows, so rows 0 to 2, 18 and 19 of the 20 are not visited. With TRY_HARDER the 300 rows are
  // read out to both edges.
  const Case cases[] = {
      {100, false, {50, 47, 53, 44, 56, 41, 59, 38, 62, 35, 65, 32, 68, 29, 71}},
      {20, false, {10, 9, 11, 8, 12, 7, 13, 6, 14, 5, 15, 4, 16, 3, 17}},
      {1, false, {0}},
      {1, true, {0}},
      {300, true, all300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "H = " << c.height << (c.tryHarder ? " trying harder" : ""));
    std::vector<int> asked;
    TBinaryBitmap image(std::make_shared<TRecordingBinarizer>(40, c.height, &asked));
    THintDictionary hints;
    // Keeps the TRY_HARDER cases to the upright image: a retry on the turned one would add its
    // rows to `asked`.
    hints.Add(TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
    if (c.tryHarder) hints.Add(TDecodeHintType::TRY_HARDER);
    TRecordingReader reader;
    EXPECT_EQ(reader.Decode(image, &hints), nullptr);
    EXPECT_EQ(asked, c.rows);
    EXPECT_EQ(ForwardRows(reader), c.rows);
    // Two attempts a row: forward at the even indexes, reversed at the odd ones.
    ASSERT_EQ(reader.attempts.size(), 2 * c.rows.size());
    for (size_t i = 0; i < reader.attempts.size(); ++i)
      EXPECT_EQ(reader.attempts[i].reversed, i % 2 == 1);
  }
  EXPECT_EQ(all300.back(), 0);
}

TEST(OneDReaderRowSearch, SkipsRowsThatCannotBeProduced) {
  std::vector<int> asked;
  TBinaryBitmap image(std::make_shared<TRecordingBinarizer>(40, 100, &asked, std::vector<int>{47}));
  TRecordingReader reader;
  EXPECT_EQ(reader.Decode(image), nullptr);
  // Row 47 uses up one of the 15 tries although it yields nothing, so 15 rows are asked for and 14
  // are read.
  EXPECT_EQ(asked.size(), 15u);
  const std::vector<int> rows = ForwardRows(reader);
  EXPECT_EQ(rows.size(), 14u);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 47), 0);
}

TEST(OneDReaderRowSearch, ReversedReadingMirrorsTheFirstTwoPoints) {
  std::vector<int> asked;
  TBinaryBitmap image(std::make_shared<TRecordingBinarizer>(40, 100, &asked));
  TRecordingReader reader;
  // Row 47 is the second one visited, after 50, and the search must end with its answer.
  reader.answerRow = 47;
  reader.answerReversed = true;
  auto result = reader.Decode(image);
  ASSERT_NE(result, nullptr);
  const TResultPoints& points = result->ResultPoints();
  ASSERT_EQ(points.size(), 3u);
  // Pixel x of a reversed row 40 wide is pixel 40 - x - 1 of the image: 10 becomes 29 and 20
  // becomes 19.
  EXPECT_FLOAT_EQ(points[0]->x(), 40 - 10 - 1);
  EXPECT_FLOAT_EQ(points[1]->x(), 40 - 20 - 1);
  EXPECT_FLOAT_EQ(points[2]->x(), 30);  // a supplement's point stays as read
  EXPECT_FLOAT_EQ(points[0]->y(), 47);
  // A reversed reading brings no orientation entry, so the metadata stays null.
  EXPECT_EQ(result->ResultMetaData(), nullptr);
  EXPECT_EQ(asked, (std::vector<int>{50, 47}));
}

TEST(OneDReaderRowSearch, ResultPointCallbackOnlyHearsTheAttemptsBeforeTheFirstReversedOne) {
  std::vector<int> asked;
  TBinaryBitmap image(std::make_shared<TRecordingBinarizer>(40, 100, &asked));
  THintDictionary hints;
  hints.Add(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
            TResultPointCallback([](const TResultPoint&) {}));
  TRecordingReader reader;
  EXPECT_EQ(reader.Decode(image, &hints), nullptr);
  // 15 rows in two directions. Index 0 is row 50 forward; from index 1, its reversed try, the
  // callback is gone, for the later forward rows too.
  ASSERT_EQ(reader.attempts.size(), 30u);
  EXPECT_TRUE(reader.attempts[0].sawCallback);
  for (size_t i = 1; i < reader.attempts.size(); ++i) EXPECT_FALSE(reader.attempts[i].sawCallback);
  // Taking the callback away must not reach the caller's dictionary, which still holds it after
  // the search.
  EXPECT_TRUE(hints.ContainsKey(TDecodeHintType::NEED_RESULT_POINT_CALLBACK));
}

TEST(OneDReaderRowSearch, RotatedRetryOnlyWhenTryingHarderWithRotation) {
  struct Case {
    const char* name;
    bool tryHarder;
    bool withoutRotation;
    bool found;
  };
  const Case cases[] = {
      {"no hints", false, false, false},
      {"try harder", true, false, true},
      {"try harder without rotation", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> asked;
    // 60 wide, 100 high: the turned image is 100 wide and 60 high, so its middle row is 30.
    TBinaryBitmap image(std::make_shared<TRecordingBinarizer>(60, 100, &asked));
    THintDictionary hints;
    if (c.tryHarder) hints.Add(TDecodeHintType::TRY_HARDER);
    if (c.withoutRotation) hints.Add(TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
    TRecordingReader reader;
    reader.answerRow = 30;
    reader.answerReversed = true;
    // Row 30 exists in the upright image too and is visited there when trying harder. The width
    // tells the images apart: upright rows are 60 wide, turned ones 100.
    reader.answerWidth = 100;
    auto result = reader.Decode(image, &hints);
    ASSERT_EQ(result != nullptr, c.found);
    if (!result) continue;
    ASSERT_NE(result->ResultMetaData(), nullptr);
    EXPECT_EQ(std::get<int>(result->ResultMetaData()->at(TResultMetadataType::ORIENTATION)), 270);
    // Read reversed in the turned image at (100 - 10 - 1, 30), which is (60 - 30 - 1, 89)
    // upright.
    EXPECT_FLOAT_EQ(result->ResultPoints()[0]->x(), 29);
    EXPECT_FLOAT_EQ(result->ResultPoints()[0]->y(), 89);
  }
}

TEST(OneDReaderRowSearch, WeakReadingsWaitForASecondRow) {
  using F = TBarcodeFormat;
  struct Case {
    const char* name;
    TBarcodeFormat format;
    std::vector<int> rows;  // that give the reading, forward
    // Gives the rows different texts, "found 53" and "found 44", so that two readings of one
    // format disagree.
    bool textPerRow;
    bool checkDigitHint;
    int reportedRow;  // -1: nothing
  };
  // UPC-E, Codabar and Code 39 without its check digit need a second row with the same text; Code
  // 128 and EAN-8 are reported from one. The search visits 50, 47, 53, 44, 56, so {53, 44} meets
  // 53 first, and the first reading is the one returned.
  const Case cases[] = {
      {"Code 128 on one row", F::CODE_128, {47}, false, false, 47},
      {"UPC-E on one row", F::UPC_E, {47}, false, false, -1},
      {"UPC-E on two rows: the first reading", F::UPC_E, {47, 56}, false, false, 47},
      // H = 100 steps 3 rows; the rows beside a waiting reading are 1 away.
      {"UPC-E on a row and one the search steps over", F::UPC_E, {47, 48}, false, false, 47},
      {"UPC-E on a row and one two away", F::UPC_E, {47, 49}, false, false, -1},
      {"Codabar on two rows", F::CODABAR, {53, 44}, false, false, 53},
      {"Codabar, two rows disagree", F::CODABAR, {53, 44}, true, false, -1},
      {"Code 39 on one row", F::CODE_39, {47}, false, false, -1},
      {"Code 39 with its check on one row", F::CODE_39, {47}, false, true, 47},
      {"EAN-8 on one row", F::EAN_8, {47}, false, false, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> asked;
    TBinaryBitmap image(std::make_shared<TRecordingBinarizer>(40, 100, &asked));
    THintDictionary hints;
    if (c.checkDigitHint) hints.Add(TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
    TRecordingReader reader;
    reader.format = c.format;
    reader.moreRows = c.rows;
    reader.textPerRow = c.textPerRow;
    auto result = reader.Decode(image, &hints);
    ASSERT_EQ(result != nullptr, c.reportedRow >= 0);
    if (result) {
      EXPECT_FLOAT_EQ(result->ResultPoints()[0]->y(), c.reportedRow);
    }
  }
  // The same row forward and reversed is one row.
  std::vector<int> asked;
  TBinaryBitmap image(std::make_shared<TRecordingBinarizer>(40, 100, &asked));
  TRecordingReader reader;
  reader.format = F::UPC_E;
  reader.answerRow = 47;
  reader.bothDirections = true;
  EXPECT_EQ(reader.Decode(image), nullptr);
}

TEST(OneDReaderRecordPattern, FillsCountersUpToTheRowsEnd) {
  std::array<int, 3> counters{};
  // Runs 2 black, 3 white, 4 black, then 1 white.
  const TBitArray row = RowOfRuns({2, 3, 4}, 0, 1);
  EXPECT_TRUE(TOneDReader::recordPattern(row, 0, counters));
  EXPECT_EQ(counters, (std::array<int, 3>{2, 3, 4}));
  // The last counter's run reaching the row's end is a complete measurement.
  EXPECT_TRUE(TOneDReader::recordPattern(RowOfRuns({2, 3, 4}), 0, counters));
  EXPECT_EQ(counters, (std::array<int, 3>{2, 3, 4}));
  // Starting white counts white first.
  EXPECT_TRUE(TOneDReader::recordPattern(RowOfRuns({2, 3, 4, 5}), 2, counters));
  // Index 2 is the first white pixel, right after the 2 black ones.
  EXPECT_EQ(counters, (std::array<int, 3>{3, 4, 5}));
  // Ending inside an earlier run is not.
  EXPECT_FALSE(TOneDReader::recordPattern(RowOfRuns({2, 3}), 0, counters));
  // The counters held 3, 4, 5 before this call; the 0 shows that they are reset, not left with the
  // old third value.
  EXPECT_EQ(counters, (std::array<int, 3>{2, 3, 0}));
  // The start must be an index inside the row: its size and -1 both lie outside.
  EXPECT_FALSE(TOneDReader::recordPattern(row, row.Size(), counters));
  EXPECT_FALSE(TOneDReader::recordPattern(row, -1, counters));
}

TEST(OneDReaderPatternVariance, FixedPointDeviationAndRejections) {
  struct Case {
    std::vector<int> counters;
    std::vector<int> pattern;
    // The most a single run may deviate, in 256ths of a module: 179 is about 0.7 and 51 about 0.2.
    int limit;
    // 256 times the summed deviation in pixels over the total pixels, rounded down: 512 / 12 gives
    // 42.
    int variance;
  };
  const int rejected = TOneDReader::VARIANCE_REJECTED;
  // The long runs test the width of the arithmetic: 20000000 x 256 is 5120000000, more than 32
  // bits hold. In the last case a module is 20000000 pixels and both runs miss it by 10000000, so
  // the variance is 20000000 x 256 / 40000000 = 128.
  const Case cases[] = {
      {{2, 2, 2}, {1, 1, 1}, 179, 0},
      {{1, 1}, {2, 2}, 179, rejected},  // 2 pixels for 4 modules
      // 12 pixels over 3 modules: 4 per module; deviations 1, 1, 0 pixels = 512 / 12.
      {{5, 3, 4}, {1, 1, 1}, 179, 42},
      // 0.25 of a module off is within 0.7 but not within 0.2 (limit 51).
      {{5, 3, 4}, {1, 1, 1}, 51, rejected},
      // Long runs keep their exact value.
      {{20000000, 20000000}, {1, 1}, 179, 0},
      {{30000000, 10000000}, {1, 1}, 255, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.counters));
    EXPECT_EQ(TOneDReader::patternVariance(c.counters, c.pattern, c.limit), c.variance);
  }
}

}  // namespace
}  // namespace quillon
