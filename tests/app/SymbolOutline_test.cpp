#include <cmath>

#include <QTest>
#include <QTransform>

#include "SymbolOutline.h"

using quillon::TBarcodeFormat;
using quillon::app::OutlineOf;

namespace {

// Where a point of a symbol d modules wide lands: `module` pixels a module, turned by angle
// degrees about the symbol's top left corner, which sits at (200, 150).
QTransform SymbolToFrame(double module, double angle) {
  QTransform transform;
  transform.translate(200, 150);
  transform.rotate(angle);
  transform.scale(module, module);
  return transform;
}

bool Near(QPointF a, QPointF b, double tolerance) {
  return std::hypot(a.x() - b.x(), a.y() - b.y()) <= tolerance;
}

}  // namespace

class SymbolOutlineTest : public QObject {
  Q_OBJECT

 private slots:
  void qrEdges_data() {
    QTest::addColumn<int>("dimension");
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("alignment");
    QTest::addColumn<QList<int>>("order");  // of the finder centres as reported
    QTest::newRow("version 1, upright") << 21 << 0.0 << false << QList<int>{0, 1, 2};
    QTest::newRow("version 2, turned 30") << 25 << 30.0 << true << QList<int>{0, 1, 2};
    QTest::newRow("version 7, turned 200, mirrored order") << 45 << 200.0 << true
                                                            << QList<int>{2, 1, 0};
    QTest::newRow("version 20, corner reported last") << 97 << -75.0 << true
                                                      << QList<int>{0, 2, 1};
  }
  // The quadrilateral runs along the symbol's edges, whichever way it is turned and in
  // whatever order the finder centres come.
  void qrEdges() {
    QFETCH(int, dimension);
    QFETCH(double, angle);
    QFETCH(bool, alignment);
    QFETCH(QList<int>, order);
    const double d = dimension;
    const QTransform toFrame = SymbolToFrame(4, angle);
    // Bottom left, top left, top right finder centres; the alignment pattern near bottom right.
    const QPointF finders[] = {{3.5, d - 3.5}, {3.5, 3.5}, {d - 3.5, 3.5}};
    std::vector<QPointF> points;
    for (int i : order) points.push_back(toFrame.map(finders[i]));
    if (alignment) points.push_back(toFrame.map(QPointF(d - 6.5, d - 6.5)));

    const auto outline = OutlineOf(TBarcodeFormat::QR_CODE, points);
    QVERIFY(outline.closed);
    QCOMPARE(outline.points.size(), 4);
    for (QPointF corner : {QPointF(0, 0), QPointF(d, 0), QPointF(d, d), QPointF(0, d)}) {
      const QPointF expected = toFrame.map(corner);
      QVERIFY2(std::any_of(outline.points.begin(), outline.points.end(),
                           [&](QPointF p) { return Near(p, expected, 1e-6); }),
               qPrintable(QString("no corner at (%1, %2)").arg(expected.x()).arg(expected.y())));
    }
    // Neighbouring vertices share an edge: no side crosses the symbol.
    for (int i = 0; i < 4; ++i) {
      const double side = QLineF(outline.points[i], outline.points[(i + 1) % 4]).length();
      QVERIFY2(std::abs(side - 4 * d) < 1e-6, qPrintable(QString::number(side)));
    }
  }

  // A linear symbol's line runs between its outermost points, an add-on's included.
  void linearLine() {
    const QTransform slant = SymbolToFrame(1, 20);
    const std::vector<QPointF> points = {slant.map(QPointF(10, 0)), slant.map(QPointF(110, 0)),
                                         slant.map(QPointF(118, 0)), slant.map(QPointF(140, 0))};
    const auto outline = OutlineOf(TBarcodeFormat::EAN_13, points);
    QVERIFY(!outline.closed);
    QCOMPARE(outline.points.size(), 2);
    QVERIFY(Near(outline.points[0], points[0], 1e-9));
    QVERIFY(Near(outline.points[1], points[3], 1e-9));
  }

  // Too few or degenerate points give a small or empty shape, never a failure.
  void degenerate() {
    QVERIFY(OutlineOf(TBarcodeFormat::QR_CODE, {}).points.isEmpty());
    QCOMPARE(OutlineOf(TBarcodeFormat::CODE_128, {{5, 5}}).points.size(), 1);
    QCOMPARE(OutlineOf(TBarcodeFormat::QR_CODE, {{5, 5}, {9, 9}}).points.size(), 2);
    const auto line = OutlineOf(TBarcodeFormat::QR_CODE, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    QCOMPARE(line.points.size(), 4);
    for (QPointF p : line.points) QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
  }
};

QTEST_APPLESS_MAIN(SymbolOutlineTest)
#include "SymbolOutline_test.moc"
