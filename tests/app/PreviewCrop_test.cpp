#include <cmath>

#include <QTest>

#include "PreviewCrop.h"

using quillon::app::PlacePreview;
using quillon::app::PreviewCrop;
using quillon::app::TPreviewCrop;
using quillon::app::WholeImage;

Q_DECLARE_METATYPE(TPreviewCrop)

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

  void placement_data() {
    QTest::addColumn<TPreviewCrop>("crop");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QList<QPointF>>("framePoints");
    QTest::addColumn<QList<QPointF>>("viewPoints");
    // The crop of rows -27 to 507 fills the view: the frame's first row lands 27 rows of 534
    // down, its last row 27 rows up.
    QTest::newRow("640x480 frame in 424x354")
        << PreviewCrop(640, 480, 424, 354) << QSize(424, 354) << QRect(0, 0, 424, 354)
        << QList<QPointF>{{0, 0}, {320, 240}, {640, 480}}
        << QList<QPointF>{{0, 27 * 354.0 / 534}, {212, 177}, {424, 507 * 354.0 / 534}};
    // Rows 58 to 662 scaled to 200 rows: 423 columns wide, one column short of the view.
    QTest::newRow("1280x720 frame in 424x200")
        << PreviewCrop(1280, 720, 424, 200) << QSize(424, 200) << QRect(0, 0, 423, 200)
        << QList<QPointF>{{0, 58}, {640, 360}, {1280, 662}, {100, 0}}
        << QList<QPointF>{{0, 0}, {211.5, 100}, {423, 200}, {100 * 423 / 1280.0, -58 * 200 / 604.0}};
    // A still image is shown whole, centred with bands above and below.
    QTest::newRow("still image") << WholeImage(QSize(100, 50)) << QSize(424, 354)
                                 << QRect(0, 71, 424, 212)
                                 << QList<QPointF>{{0, 0}, {50, 25}, {100, 50}}
                                 << QList<QPointF>{{0, 71}, {212, 177}, {424, 283}};
  }
  // Where the preview draws its bitmap and where the outline puts a frame's points.
  void placement() {
    QFETCH(TPreviewCrop, crop);
    QFETCH(QSize, view);
    QFETCH(QList<QPointF>, framePoints);
    QFETCH(QList<QPointF>, viewPoints);
    const auto placement = PlacePreview(crop, view);
    QTEST(placement.target, "target");
    for (qsizetype i = 0; i < framePoints.size(); ++i) {
      const QPointF mapped = placement.ToView(framePoints[i]);
      QVERIFY2(std::abs(mapped.x() - viewPoints[i].x()) < 1e-9 &&
                   std::abs(mapped.y() - viewPoints[i].y()) < 1e-9,
               qPrintable(QString("point %1 -> (%2, %3)").arg(i).arg(mapped.x()).arg(mapped.y())));
    }
  }

  void emptyPlacement() {
    const auto placement = PlacePreview(WholeImage(QSize(0, 0)), QSize(424, 354));
    QVERIFY(placement.target.isEmpty());
    QCOMPARE(placement.ToView(QPointF(5, 5)), QPointF(0, 0));
    QVERIFY(PlacePreview(PreviewCrop(640, 480, 424, 354), QSize(0, 354)).target.isEmpty());
  }
};

QTEST_APPLESS_MAIN(PreviewCropTest)
#include "PreviewCrop_test.moc"
