#include <QTest>

#include "PreviewCrop.h"
#include "SymbolOutline.h"

using quillon::app::InView;
using quillon::app::OutlineOf;
using quillon::app::PlacePreview;
using quillon::app::PreviewCrop;

class SymbolOutlineTest : public QObject {
  Q_OBJECT

 private slots:
  // Corners give a closed polygon in their order, line ends a line, a point a dot, nothing
  // an empty shape; each lands in the view through the preview's crop and scale.
  void shapeOfAPosition() {
    const std::vector<QPointF> corners = {{100, 100}, {300, 120}, {280, 320}, {90, 300}};
    const auto quad = OutlineOf(corners);
    QVERIFY(quad.closed);
    QCOMPARE(quad.points, QPolygonF({corners[0], corners[1], corners[2], corners[3]}));
    const auto line = OutlineOf({{10, 50}, {400, 60}});
    QVERIFY(!line.closed);
    QCOMPARE(line.points.size(), 2);
    QCOMPARE(OutlineOf({{5, 5}}).points.size(), 1);
    QVERIFY(OutlineOf({}).points.isEmpty());

    // A 640 x 480 frame cropped to a 424 x 354 view: top -27, a scale of 424 / 640.
    const auto placement = PlacePreview(PreviewCrop(640, 480, 424, 354), QSize(424, 354));
    const QPolygonF shown = InView(quad, placement);
    QCOMPARE(shown.size(), 4);
    for (int i = 0; i < 4; ++i) QCOMPARE(shown[i], placement.ToView(corners[i]));
  }
};

QTEST_APPLESS_MAIN(SymbolOutlineTest)
#include "SymbolOutline_test.moc"
