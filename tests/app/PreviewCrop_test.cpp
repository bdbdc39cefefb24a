#include <QTest>

#include "PreviewCrop.h"

using quillon::app::PreviewCrop;

class PreviewCropTest : public QObject {
  Q_OBJECT

 private slots:
  void crop_data() {
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<int>("frameHeight");
    QTest::addColumn<double>("previewWidth");
    QTest::addColumn<double>("previewHeight");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("height");
    // Crop height 534 > 480: the rows run from -27 to 507, beyond the frame.
    QTest::newRow("preview taller than frame") << 640 << 480 << 424.0 << 354.0 << -27 << 534;
    // Crop height 603; 720 - 603 is odd, so the bitmap is one row taller.
    QTest::newRow("odd remainder") << 1280 << 720 << 424.0 << 200.0 << 58 << 604;
    QTest::newRow("same shape") << 848 << 708 << 424.0 << 354.0 << 0 << 708;
    // 641 * 354 / 424 = 535.16...: truncated, not rounded.
    QTest::newRow("truncates") << 641 << 600 << 424.0 << 354.0 << 32 << 536;
    QTest::newRow("preview without area") << 640 << 480 << 0.0 << 354.0 << 0 << 480;
    QTest::newRow("degenerate preview is capped") << 640 << 480 << 1.0 << 354.0 << -16144 << 32768;
  }
  void crop() {
    QFETCH(int, frameWidth);
    QFETCH(int, frameHeight);
    QFETCH(double, previewWidth);
    QFETCH(double, previewHeight);
    const auto crop = PreviewCrop(frameWidth, frameHeight, previewWidth, previewHeight);
    QTEST(crop.top, "top");
    QTEST(crop.height, "height");
    QCOMPARE(crop.width, frameWidth);
  }
};

QTEST_APPLESS_MAIN(PreviewCropTest)
#include "PreviewCrop_test.moc"
