/*
 * Exercises the public reading interface from pixels to results. Symbols are drawn by the QR
 * helpers or by zint, wrapped in an ImageView without copying, read with ReadBarcode or
 * ReadBarcodes, and compared with what was encoded and where it was drawn. The fixture draws one
 * QR symbol for its whole suite and the tests only read it, so a test that needs other pixels
 * makes its own copy. The remaining tests need no symbol: they cover view checks and cropping,
 * option setters, and the names and stored values of formats.
 */
#include "quillon/ReadBarcodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "quillon/Error.h"
#include "quillon/Version.h"
#include "support/QrRendering.h"
#include "support/Zint.h"

namespace quillon {
namespace {

// The BGRA test image in another pixel format, rows `pad` bytes longer than the pixels.
std::vector<uint8_t> Repacked(const test::TTestImage& image, ImageFormat format, int pad) {
  // The stride counts bytes, not pixels: an RGB image 100 pixels wide with a pad of 3 has rows of
  // 303 bytes. Padding keeps the fill value 0x5A, so a reader that ignored the stride would take
  // it for pixels and shift each following row.
  const int size = PixelSize(format);
  const size_t stride = static_cast<size_t>(image.width) * size + pad;
  std::vector<uint8_t> bytes(stride * image.height, 0x5A);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* bgra = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
      const uint8_t b = bgra[0], g = bgra[1], r = bgra[2];
      uint8_t* p = &bytes[y * stride + static_cast<size_t>(x) * size];
      switch (format) {
        // Grey takes the green channel alone, which is enough for symbols drawn in black and
        // white, where the three channels are equal.
        case ImageFormat::GREY: p[0] = g; break;
        case ImageFormat::RGB: p[0] = r, p[1] = g, p[2] = b; break;
        case ImageFormat::BGR: p[0] = b, p[1] = g, p[2] = r; break;
        case ImageFormat::RGBA: p[0] = r, p[1] = g, p[2] = b, p[3] = 255; break;
        case ImageFormat::BGRA: p[0] = b, p[1] = g, p[2] = r, p[3] = 255; break;
        case ImageFormat::ARGB: p[0] = 255, p[1] = r, p[2] = g, p[3] = b; break;
        case ImageFormat::ABGR: p[0] = 255, p[1] = b, p[2] = g, p[3] = r; break;
      }
    }
  return bytes;
}

ImageView ViewOf(const test::TTestImage& image) {
  return ImageView(image.pixels.data(), image.width, image.height, ImageFormat::BGRA);
}

class ReadBarcodesTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. The placement must exist before RenderUpright, which
  // records in it where the symbol's corners land; the corner test compares results with it.
  static void SetUpTestSuite() {
    grid_ = new TBitMatrix(test::EncodeQr("Quillon API", 2, 'M'));
    placement_ = new test::TPlacement;
    qr_ = new test::TTestImage(test::RenderUpright(*grid_, 4, 4, placement_));
  }
  static void TearDownTestSuite() {
    delete grid_;
    delete placement_;
    delete qr_;
  }
  static TBitMatrix* grid_;
  static test::TPlacement* placement_;
  static test::TTestImage* qr_;
  // Unlike the static members, this belongs to the fixture object, which the framework makes anew
  // for each test, so rendered files are not shared between tests.
  test::TTempDir dir_;
};
// The definitions start as null pointers and get their objects in SetUpTestSuite.
TBitMatrix* ReadBarcodesTest::grid_;
test::TPlacement* ReadBarcodesTest::placement_;
test::TTestImage* ReadBarcodesTest::qr_;

TEST_F(ReadBarcodesTest, EveryPixelFormatAndStrideReadsTheSameSymbol) {
  const test::TTestImage& image = *qr_;
  for (ImageFormat format : {ImageFormat::GREY, ImageFormat::RGB, ImageFormat::BGR,
                             ImageFormat::RGBA, ImageFormat::BGRA, ImageFormat::ARGB,
                             ImageFormat::ABGR}) {
    const int size = PixelSize(format);
    const std::vector<uint8_t> bytes = Repacked(image, format, 3);
    // The stride is signed because the bottom-up view below negates it; an unsigned value would
    // wrap round instead of stepping backwards.
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(image.width) * size + 3;
    // Start of the last row in memory, which becomes row 0 of the bottom-up view.
    const uint8_t* last = bytes.data() + (image.height - 1) * stride;
    struct View {
      const char* name;
      ImageView view;
    };
    // The bytes are stored top-down, so the bottom-up view shows the picture flipped and the QR
    // symbol mirrored, and its text must still come out. The third view doubles both strides and
    // keeps one pixel in four: for RGB it steps 6 bytes a pixel. Halving the sizes with integer
    // division keeps the last sample inside the buffer even when a side is odd.
    const View views[] = {
        {"padded rows", ImageView(bytes.data(), image.width, image.height, format, stride)},
        {"bottom-up", ImageView(last, image.width, image.height, format, -stride)},
        {"every other pixel and row",
         ImageView(bytes.data(), image.width / 2, image.height / 2, format, 2 * stride, 2 * size)},
    };
    for (const View& v : views) {
      SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " " + v.name);
      const std::optional<Barcode> barcode = ReadBarcode(v.view);
      ASSERT_TRUE(barcode);
      EXPECT_EQ(barcode->text, "Quillon API");
    }
  }
}

TEST_F(ReadBarcodesTest, QRCornersOrientationAndIdentifier) {
  const std::vector<Barcode> barcodes = ReadBarcodes(ViewOf(*qr_));
  ASSERT_EQ(barcodes.size(), 1u);
  const Barcode& barcode = barcodes[0];
  EXPECT_EQ(barcode.format, BarcodeFormat::QR_CODE);
  EXPECT_EQ(barcode.ecLevel, "M");
  EXPECT_EQ(barcode.symbologyIdentifier, "]Q1");
  EXPECT_EQ(barcode.version, "2");
  // An index of -1 marks a symbol that is not part of a sequence, since 0 is the first part of
  // one.
  EXPECT_EQ(barcode.structuredAppend.index, -1);
  EXPECT_EQ(barcode.orientation, 0);
  EXPECT_EQ(std::string(barcode.bytes.begin(), barcode.bytes.end()), "Quillon API");
  // The size is asserted, not merely expected, because the loop below indexes four corners.
  ASSERT_EQ(barcode.position.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Corners are measured from pixels, so they may differ from the drawn ones by up to 2 pixels.
    EXPECT_NEAR(barcode.position[i].x, placement_->corners[i].x, 2.0);
    EXPECT_NEAR(barcode.position[i].y, placement_->corners[i].y, 2.0);
  }

  // A quarter turn clockwise: the corners turn with the symbol, the top-left one first.
  for (double degrees : {90.0, 180.0, 270.0}) {
    SCOPED_TRACE(degrees);
    // RotatedPlacement fills in the side of a square canvas for the turned symbol, so it has to
    // run before RenderSymbol uses the value for both width and height.
    int canvas = 0;
    const test::TPlacement turned =
        test::RotatedPlacement(grid_->width(), 4, degrees, &canvas);
    const std::optional<Barcode> read =
        ReadBarcode(ViewOf(test::RenderSymbol(*grid_, turned, canvas, canvas)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->orientation, static_cast<int>(degrees));
    ASSERT_EQ(read->position.size(), 4u);
    // Position 0 follows the symbol's own top-left corner, not the corner nearest the image's
    // origin. After a half turn it lies at the bottom right of the picture.
    EXPECT_NEAR(read->position[0].x, turned.corners[0].x, 2.0);
    EXPECT_NEAR(read->position[0].y, turned.corners[0].y, 2.0);
  }
}

// What each reader reports of its symbol beyond the text: identifier, flags, version and
// structured append.
TEST_F(ReadBarcodesTest, ReadersReportIdentifierFlagsVersionAndSequence) {
  struct Case {
    const char* name;
    std::string zintArgs;
    std::string data;
    ReaderOptions options;
    BarcodeFormat format;
    std::string identifier;
    bool eci, gs1;
    std::string version;
    StructuredAppend sequence;
  };
  // zint counts the parts of a sequence from one and the result from zero, so --structapp=2,3,77
  // gives index 1, count 3 and id "77". Data for EAN symbols leaves out the check digit, which
  // zint adds. The two GS1-128 rows differ only in the option and expect the same identifier and
  // flag.
  const Case cases[] = {
      {"QR with ECI", "-b 58 --scale=3 --eci=26 --vers=3", "\xC3\xA9t\xC3\xA9", {},
       BarcodeFormat::QR_CODE, "]Q2", true, false, "3", {}},
      {"QR GS1", "-b 58 --scale=3 --gs1", "[01]09501101530003", {}, BarcodeFormat::QR_CODE,
       "]Q3", false, true, "1", {}},
      {"QR in a sequence", "-b 58 --scale=3 --structapp=2,3,77", "part two", {},
       BarcodeFormat::QR_CODE, "]Q1", false, false, "1", {1, 3, "77"}},
      {"Code 128", "-b 20 --scale=2", "Quillon-128", {}, BarcodeFormat::CODE_128, "]C0", false,
       false, "", {}},
      {"GS1-128", "-b 16 --scale=2", "[01]09501101530003",
       ReaderOptions().setGS1(true), BarcodeFormat::CODE_128, "]C1", false, true, "", {}},
      // The leading FNC1 marks GS1 whether or not the caller asked for GS1 texts.
      {"GS1-128 without the option", "-b 16 --scale=2", "[01]09501101530003", {},
       BarcodeFormat::CODE_128, "]C1", false, true, "", {}},
      {"EAN-13", "-b 13 --scale=2", "590123412345", {}, BarcodeFormat::EAN_13, "]E0", false,
       false, "", {}},
      {"EAN-8", "-b 13 --scale=2", "9638507", {}, BarcodeFormat::EAN_8, "]E4", false, false, "",
       {}},
      {"Code 93", "-b 25 --scale=2", "CODE93", {}, BarcodeFormat::CODE_93, "]G0", false, false,
       "", {}},
      {"Code 39 with its check", "-b 8 --scale=2 --vers=1", "CODE39",
       ReaderOptions().setCode39CheckDigit(true), BarcodeFormat::CODE_39, "]A3", false, false,
       "", {}},
      {"Codabar", "-b 18 --scale=2", "A123456B", {}, BarcodeFormat::CODABAR, "]F0", false, false,
       "", {}},
      {"ITF", "-b 3 --scale=2", "12345678", {}, BarcodeFormat::ITF, "]I0", false, false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::TTestImage image = test::RenderZint(dir_, c.zintArgs, c.data);
    const std::optional<Barcode> barcode = ReadBarcode(ViewOf(image), c.options);
    // Leaves the test at the first symbol that is not read, since the checks below dereference the
    // result; later rows then do not run.
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->format, c.format);
    EXPECT_EQ(barcode->symbologyIdentifier, c.identifier);
    EXPECT_EQ(barcode->eci, c.eci);
    EXPECT_EQ(barcode->gs1, c.gs1);
    EXPECT_EQ(barcode->version, c.version);
    // Rows with an empty sequence compare against a default StructuredAppend, so its defaults must
    // match what a reader reports for a lone symbol.
    EXPECT_EQ(barcode->structuredAppend.index, c.sequence.index);
    EXPECT_EQ(barcode->structuredAppend.count, c.sequence.count);
    EXPECT_EQ(barcode->structuredAppend.id, c.sequence.id);
    EXPECT_FALSE(barcode->readerInit);
    EXPECT_FALSE(barcode->position.empty());
  }
}

TEST_F(ReadBarcodesTest, LinearSymbolGivesItsLineAddOnAndMetadata) {
  // The part after the plus sign becomes a two-digit add-on beside the main symbol. It must be
  // reported apart from the text, which holds 13 digits because zint appends the check digit: the
  // weighted sum of 590123412345 is 17 + 3 * 22 = 83, so the digit is 7.
  const test::TTestImage image = test::RenderZint(dir_, "-b 13 --scale=2", "590123412345+12");
  const std::optional<Barcode> barcode = ReadBarcode(ViewOf(image));
  ASSERT_TRUE(barcode);
  EXPECT_EQ(barcode->text, "5901234123457");
  EXPECT_EQ(barcode->addOn, "12");
  // The country follows from the leading digits 590. Here and below, at() throws if the entry is
  // absent, which fails the test without adding an empty entry.
  EXPECT_EQ(barcode->metadata.at("POSSIBLE_COUNTRY"), "PL");
  EXPECT_EQ(barcode->metadata.at("ISSUE_NUMBER"), "12");
  // A linear symbol is located by the two ends of a line across it, left end first for an upright
  // one, whereas a QR symbol has four corners.
  ASSERT_EQ(barcode->position.size(), 2u);
  EXPECT_LT(barcode->position[0].x, barcode->position[1].x);
  EXPECT_NEAR(barcode->position[0].y, barcode->position[1].y, 1.0);
}

TEST_F(ReadBarcodesTest, FormatsRestrictWhatIsReported) {
  const ImageView view = ViewOf(*qr_);
  EXPECT_TRUE(ReadBarcodes(view, ReaderOptions().setFormats(BarcodeFormat::EAN_13)).empty());
  // A format without a reader of its own must not let the others' symbols through.
  EXPECT_TRUE(ReadBarcodes(view, ReaderOptions().setFormats(BarcodeFormat::CODABAR)).empty());
  // A symbology without a reader yet is accepted and finds nothing.
  EXPECT_TRUE(ReadBarcodes(view, ReaderOptions().setFormats(BarcodeFormat::MICRO_QR)).empty());
  // The readers' own path alone reads the upright symbol.
  EXPECT_EQ(ReadBarcodes(view, ReaderOptions().setSkipPasses({"all"})).size(), 1u);
  // Adding a format that is not in the picture must neither hide the QR symbol nor report it
  // twice.
  EXPECT_EQ(ReadBarcodes(view, ReaderOptions().setFormats(BarcodeFormat::QR_CODE |
                                                          BarcodeFormat::EAN_13))
                .size(),
            1u);
  const std::vector<uint8_t> blank(64 * 64, 255);
  EXPECT_TRUE(ReadBarcodes(ImageView(blank.data(), 64, 64, ImageFormat::GREY)).empty());
  // Null data is accepted when the image has no pixels. With a size of 4x4 it raises, as
  // ViewsThatDescribeNoImageRaise checks.
  EXPECT_TRUE(ReadBarcodes(ImageView(nullptr, 0, 0, ImageFormat::GREY)).empty());
}

TEST_F(ReadBarcodesTest, InvertedSymbolsOnlyWithTryInvert) {
  // A copy, because the fixture's image is shared with the other tests. The loop flips each byte,
  // the fourth one of a pixel included, so the reading must not depend on alpha.
  test::TTestImage inverted = *qr_;
  for (uint8_t& value : inverted.pixels) value = static_cast<uint8_t>(255 - value);
  const ImageView view = ViewOf(inverted);
  // Inverted symbols are tried by default, so the option is only needed to turn the search off.
  EXPECT_EQ(ReadBarcodes(view).size(), 1u);
  EXPECT_TRUE(ReadBarcodes(view, ReaderOptions().setTryInvert(false)).empty());
}

TEST_F(ReadBarcodesTest, EverySymbolOrTheFirst) {
  const TBitMatrix other = test::EncodeQr("second symbol", 2, 'M');
  const test::TTestImage right = test::RenderUpright(other, 4);
  // The two symbols go side by side on one canvas. The loop runs over the size of the left picture
  // for both, so the right one must be at least as large.
  test::TTestImage both = test::TTestImage::Grey(qr_->width + right.width, qr_->height, 255);
  for (int y = 0; y < qr_->height; ++y)
    for (int x = 0; x < qr_->width; ++x) {
      both.setGrey(x, y, qr_->grey(x, y));
      both.setGrey(qr_->width + x, y, right.grey(x, y));
    }
  const ImageView view = ViewOf(both);
  std::vector<std::string> texts;
  for (const Barcode& barcode : ReadBarcodes(view)) texts.push_back(barcode.text);
  // Sorting keeps the test free of the order in which the symbols are found, which it does not
  // fix.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Quillon API", "second symbol"}));
  // Stopping at the first symbol limits the count but does not say which of the two it is, so only
  // the size is checked.
  EXPECT_EQ(ReadBarcodes(view, ReaderOptions().setAllSymbols(false)).size(), 1u);
  EXPECT_TRUE(ReadBarcode(view));
}

TEST_F(ReadBarcodesTest, CallsOnSeveralThreadsAtOnceAgree) {
  const ImageView view = ViewOf(*qr_);
  // Sized before the threads start, so the strings never move while threads append to them. Each
  // thread writes only its own element and needs no lock; the view is shared and only read.
  std::vector<std::string> texts(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < texts.size(); ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 5; ++k)
        if (auto barcode = ReadBarcode(view)) texts[i] += barcode->text.substr(0, 1);
    });
  for (std::thread& t : threads) t.join();
  for (const std::string& text : texts) EXPECT_EQ(text, "QQQQQ");
}

TEST(ImageViewTest, ViewsThatDescribeNoImageRaise) {
  const uint8_t pixels[64] = {};
  struct Case {
    const char* name;
    const void* data;
    int width, height;
    ImageFormat format;
    std::ptrdiff_t rowStride, pixelStride;
    std::string message;
  };
  // A row stride of 0 asks for tightly packed rows, worked out from the pixel stride: 4 pixels of
  // 2 bytes give the 8 in the third message. That row fails because an RGBA pixel takes 4 bytes,
  // the next because 4 RGB pixels need 12 bytes and the rows are 8 apart.
  const Case cases[] = {
      {"negative size", pixels, -1, 4, ImageFormat::GREY, 0, 0, "is negative"},
      {"null data", nullptr, 4, 4, ImageFormat::GREY, 0, 0, "image data is null"},
      {"pixels overlap", pixels, 4, 4, ImageFormat::RGBA, 0, 2, "strides 8 (row) and 2 (pixel)"},
      {"rows overlap", pixels, 4, 4, ImageFormat::RGB, 8, 0, "make the pixels of a 4x4 image"},
      {"unknown format", pixels, 1, 1, static_cast<ImageFormat>(42), 0, 0, "unknown image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ImageView(c.data, c.width, c.height, c.format, c.rowStride, c.pixelStride);
      // Reached only when the constructor accepts the view, so a missing exception fails the test
      // too.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(ImageViewTest, CroppedViewsClipToTheImage) {
  uint8_t pixels[6 * 5 * 3];
  for (size_t i = 0; i < sizeof pixels; ++i) pixels[i] = static_cast<uint8_t>(i);
  // Bottom-up rows: a negative row stride, cropped the same way.
  const ImageView view(pixels + 4 * 18, 6, 5, ImageFormat::RGB, -18);
  struct Case {
    const char* name;
    int left, top, width, height;
    int x, y, w, h;  // what is left of the image
  };
  // A crop is the overlap of the asked rectangle with the image. From left -2 a width of 4 covers
  // columns -2 to 1, of which 0 and 1 remain. The largest int as width would overflow if it were
  // added to left as an int; the result must be the 4 columns from 2 to 5. Without overlap both
  // sides are 0.
  const Case cases[] = {
      {"inside", 1, 2, 3, 2, 1, 2, 3, 2},
      {"over the top-left corner", -2, -1, 4, 3, 0, 0, 2, 2},
      {"past the bottom-right corner", 4, 3, 10, 10, 4, 3, 2, 2},
      {"a width past the largest int", 2, 0, std::numeric_limits<int>::max(), 1, 2, 0, 4, 1},
      {"beside the image", 7, 0, 2, 2, 0, 0, 0, 0},
      {"no width", 2, 2, 0, 3, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageView crop = view.cropped(c.left, c.top, c.width, c.height);
    ASSERT_EQ(crop.width(), c.w);
    ASSERT_EQ(crop.height(), c.h);
    // For an empty crop only the size is promised here, not where its data points.
    if (c.w == 0) continue;
    // The crop shares the original's memory and keeps its stride. For "inside" the offset is 2 *
    // -18 + 1 * 3 = -33, which is byte 39 of the array.
    EXPECT_EQ(crop.data(), view.data() + c.y * view.rowStride() + c.x * 3);
    EXPECT_EQ(crop.rowStride(), view.rowStride());
  }
}

TEST_F(ReadBarcodesTest, SymbolReadInACropLiesWhereTheCropLies) {
  const ImageView view = ViewOf(*qr_);
  const std::vector<Barcode> whole = ReadBarcodes(view);
  ASSERT_EQ(whole.size(), 1u);
  const int left = 7, top = 11;
  const std::vector<Barcode> cropped =
      ReadBarcodes(view.cropped(left, top, qr_->width - left - 3, qr_->height - top - 2));
  ASSERT_EQ(cropped.size(), 1u);
  ASSERT_EQ(cropped[0].position.size(), whole[0].position.size());
  for (size_t k = 0; k < whole[0].position.size(); ++k) {
    EXPECT_NEAR(cropped[0].position[k].x + left, whole[0].position[k].x, 0.01);
    EXPECT_NEAR(cropped[0].position[k].y + top, whole[0].position[k].y, 0.01);
  }
}

TEST(ReaderOptionsTest, InvalidValuesRaiseAndLeaveTheOptions) {
  // One object takes all the rejected calls, so the checks after them show that a setter that
  // throws changes nothing.
  ReaderOptions options;
  // The list starts with a valid length, so storing entries one by one while checking them would
  // leave the 6 behind. The skip passes below mix a good and a bad name for the same reason.
  EXPECT_THROW(options.setAllowedLengths({6, 0}), Error);
  EXPECT_THROW(options.setEanAddOns({3}), Error);
  EXPECT_THROW(options.setCharacterSet("NO-SUCH-CHARSET"), Error);
  EXPECT_THROW(options.setFormats(static_cast<BarcodeFormat>(1u << 30)), Error);
  EXPECT_THROW(options.setFormats(BarcodeFormat::ALL_1D), Error);
  EXPECT_THROW(options.setFormats(BarcodeFormat::UPC_EAN_EXTENSION), Error);
  EXPECT_THROW(options.setThreads(-1), Error);
  EXPECT_THROW(options.setSpeed(static_cast<ScanSpeed>(7)), Error);
  EXPECT_THROW(ScanSpeedFromString("slow"), Error);
  EXPECT_THROW(ScanSpeedFromString(""), Error);
  try {
    options.setSkipPasses({"qr", "bogus"});
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("unknown scan pass 'bogus'"), std::string::npos) << message;
    // The message must name the passes a caller may use, so a pass added to the list has to show
    // up in it as well.
    for (const ScanPassInfo& pass : ScanPassList())
      EXPECT_NE(message.find(pass.name), std::string::npos) << message;
  }
  EXPECT_TRUE(options.skipPasses().empty());
  EXPECT_TRUE(options.allowedLengths().empty());
  EXPECT_TRUE(options.eanAddOns().empty());
  EXPECT_EQ(options.characterSet(), "");
  EXPECT_TRUE(options.formats().empty());
  EXPECT_EQ(options.threads(), 0);
  EXPECT_EQ(options.speed(), ScanSpeed::Balanced);
  // Speed names are matched without regard to case, while ToString gives the lower-case form.
  EXPECT_EQ(options.setSpeed(ScanSpeedFromString("Fast")).speed(), ScanSpeed::Fast);
  EXPECT_EQ(ToString(ScanSpeedFromString("EVERYTHING")), "everything");
  // Setters return the options themselves, which is what makes chained calls work.
  EXPECT_EQ(options.setCharacterSet("Shift_JIS").setEanAddOns({2, 5}).characterSet(),
            "Shift_JIS");
  EXPECT_EQ(options.setSkipPasses({"qr-half", "linear"}).skipPasses(),
            (std::vector<std::string>{"qr-half", "linear"}));
}

// The values are part of the interface: results, files and other programs store them.
TEST(BarcodeFormatTest, ValuesAndTheTableOfSymbologies) {
  struct Case {
    BarcodeFormat format, alias;
    uint32_t value;
  };
  const Case cases[] = {
      {BarcodeFormat::AZTEC, BarcodeFormat::OTHER_2D_1, 1},
      {BarcodeFormat::CODABAR, BarcodeFormat::OTHER_1D_2, 2},
      {BarcodeFormat::DATA_MATRIX, BarcodeFormat::OTHER_2D_32, 32},
      {BarcodeFormat::MAXICODE, BarcodeFormat::OTHER_2D_512, 512},
      {BarcodeFormat::PDF417, BarcodeFormat::OTHER_2D_1024, 1024},
      {BarcodeFormat::QR_CODE, BarcodeFormat::QR_CODE, 2048},
      {BarcodeFormat::DATABAR, BarcodeFormat::OTHER_1D_4096, 4096},
      {BarcodeFormat::DATABAR_EXPANDED, BarcodeFormat::OTHER_1D_8192, 8192},
      {BarcodeFormat::MSI, BarcodeFormat::MSI, 0x20000},
      {BarcodeFormat::NONE, BarcodeFormat::AUTO, 0},
  };
  // An alias must equal its format, so that code using either name means the same stored value.
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<uint32_t>(c.format), c.value);
    EXPECT_EQ(c.format, c.alias);
  }
  // Formats without an older value must lie above MSI, so that they cannot collide with the values
  // listed in the table.
  for (BarcodeFormat later :
       {BarcodeFormat::DATABAR_LIMITED, BarcodeFormat::MICRO_PDF417, BarcodeFormat::MICRO_QR})
    EXPECT_GT(static_cast<uint32_t>(later), 0x20000u);

  // Collects the formats seen so far. Checking contains() before adding catches two table entries
  // with the same value, and the final size check shows that none was lost in the set.
  BarcodeFormats every;
  for (const SymbologyInfo& symbology : Symbologies()) {
    SCOPED_TRACE(std::string(symbology.name));
    EXPECT_EQ(ToString(symbology.format), symbology.name);
    EXPECT_EQ(BarcodeFormatFromString(symbology.shortName), symbology.format);
    EXPECT_EQ(LinearFormats().contains(symbology.format), symbology.linear);
    EXPECT_FALSE(every.contains(symbology.format));
    every |= symbology.format;
  }
  EXPECT_EQ(every.list().size(), Symbologies().size());
  EXPECT_EQ(BarcodeFormatsFromString("1d,2d"), every);
  EXPECT_TRUE(Symbologies().front().readable);
  EXPECT_EQ(ToString(BarcodeFormat::ALL_1D), "NONE");
}

TEST(BarcodeFormatTest, NamesAliasesAndLists) {
  struct Case {
    const char* name;
    BarcodeFormat format;
  };
  // Spelling is loose: case, spaces, hyphens and underscores do not matter, so "ean_8" and "Code
  // 39" are found. Short names such as "i2of5" are accepted too.
  const Case cases[] = {
      {"QR_CODE", BarcodeFormat::QR_CODE}, {"qr", BarcodeFormat::QR_CODE},
      {"QRCode", BarcodeFormat::QR_CODE},  {"ean13", BarcodeFormat::EAN_13},
      {"EAN-13", BarcodeFormat::EAN_13},   {"ean_8", BarcodeFormat::EAN_8},
      {"code128", BarcodeFormat::CODE_128}, {"Code 39", BarcodeFormat::CODE_39},
      {"upca", BarcodeFormat::UPC_A},      {"UPC-E", BarcodeFormat::UPC_E},
      {"i2of5", BarcodeFormat::ITF},       {"codabar", BarcodeFormat::CODABAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BarcodeFormatFromString(c.name), c.format);
    // The name that ToString writes must be readable again, or stored names could not be turned
    // back into formats.
    EXPECT_EQ(BarcodeFormatFromString(ToString(c.format)), c.format);
  }
  EXPECT_EQ(BarcodeFormatsFromString("qr, ean13,code128"),
            BarcodeFormat::QR_CODE | BarcodeFormat::EAN_13 | BarcodeFormat::CODE_128);
  EXPECT_EQ(ToString(BarcodeFormatsFromString("ean13,qr")), "EAN_13,QR_CODE");
  EXPECT_EQ(BarcodeFormatsFromString("linear"), LinearFormats());
  EXPECT_FALSE(LinearFormats().contains(BarcodeFormat::QR_CODE));
  EXPECT_TRUE(BarcodeFormatsFromString("").empty());
  try {
    // One unknown name rejects the whole list, even though "qr" before it is valid.
    BarcodeFormatsFromString("qr,pdf418");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // The message lists what is accepted.
    EXPECT_EQ(std::string(e.what()).rfind("unknown barcode format 'pdf418' (formats: ", 0), 0u)
        << e.what();
    EXPECT_NE(std::string(e.what()).find(", qr, "), std::string::npos) << e.what();
  }
  // Compares the characters, since the two C strings need not share an address.
  EXPECT_STREQ(Version(), QUILLON_VERSION_STRING);
}

}  // namespace
}  // namespace quillon
