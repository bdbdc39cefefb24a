// The QR reader among the others behind the scan manager: the default pair, restriction to
// QR Code, and the move-to-front order following what each scan found.
#include <gtest/gtest.h>

#include "scan/ScanManager.h"
#include "oned/MultiFormatOneDReader.h"
#include "qrcode/QRCodeReader.h"
#include "support/QrRendering.h"

namespace quillon {
namespace {

using test::TTestImage;

class ReaderListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qr_ = new TTestImage(test::RenderUpright(test::EncodeQr("qr in the list", 2, 'M'), 4));
    test::TTempDir dir;
    const std::string path = (dir / "code128.png").string();
    EXPECT_EQ(test::RunCommand("zint -b 20 --height=60 --scale=2 -d 'QUILLON-128' -o " +
                               test::ShellQuote(path)),
              0);
    linear_ = new TTestImage(test::LoadImageFile(path));
  }
  static void TearDownTestSuite() {
    delete qr_;
    delete linear_;
  }

  // The kinds of reader in trial order: 'L' linear, 'Q' QR; the other symbologies' readers
  // are left out.
  static std::string Order(const TScanManager& manager) {
    std::string order;
    for (const IReaderPtr& reader : *manager.MultiFormatReader().Readers()) {
      if (dynamic_cast<TQRCodeReader*>(reader.get())) order += 'Q';
      else if (dynamic_cast<TMultiFormatOneDReader*>(reader.get())) order += 'L';
    }
    return order;
  }

  static TTestImage* qr_;
  static TTestImage* linear_;
};

TTestImage* ReaderListTest::qr_ = nullptr;
TTestImage* ReaderListTest::linear_ = nullptr;

TEST_F(ReaderListTest, MoveToFrontFollowsWhatWasFound) {
  TScanManager manager;
  EXPECT_EQ(Order(manager), "LQ");

  auto result = manager.Scan(linear_->view());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_128);
  EXPECT_EQ(result->Text(), "QUILLON-128");
  EXPECT_EQ(Order(manager), "LQ");

  result = manager.Scan(qr_->view());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::QR_CODE);
  EXPECT_EQ(Order(manager), "QL");

  result = manager.Scan(qr_->view());
  ASSERT_TRUE(result);
  EXPECT_EQ(Order(manager), "QL");

  // Nothing found: the order stays.
  EXPECT_FALSE(manager.Scan(TTestImage::Grey(200, 200, 255).view()));
  EXPECT_EQ(Order(manager), "QL");

  // The QR reader, tried first, finds nothing in a linear symbol; the linear reader does.
  result = manager.Scan(linear_->view());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->BarcodeFormat(), TBarcodeFormat::CODE_128);
  EXPECT_EQ(Order(manager), "LQ");
}

TEST_F(ReaderListTest, QrOnlyNeverFindsALinearSymbol) {
  TScanManager manager(TBarcodeFormat::QR_CODE);
  EXPECT_EQ(Order(manager), "Q");
  EXPECT_FALSE(manager.Scan(linear_->view()));
  const auto result = manager.Scan(qr_->view());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Text(), "qr in the list");
}

TEST_F(ReaderListTest, FormatsWithoutAReaderGiveTheDefaultPair) {
  for (TBarcodeFormat format : {TBarcodeFormat::MICRO_QR, TBarcodeFormat::MSI}) {
    TScanManager manager(format);
    EXPECT_EQ(Order(manager), "LQ");
    const auto result = manager.Scan(qr_->view());
    ASSERT_TRUE(result);
    EXPECT_EQ(Order(manager), "QL");
  }
}

}  // namespace
}  // namespace quillon
