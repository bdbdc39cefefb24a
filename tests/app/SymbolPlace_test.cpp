/*
 * Checks where the next 640 by 480 frame is searched, given the positions of the symbols last
 * found. Each data row feeds one exact comparison of rectangles, and an empty QRect stands for
 * scanning the whole frame.
 */
#include <QTest>

#include "SymbolPlace.h"

using quillon::Barcode;
using quillon::Point;
using quillon::app::NextPlace;

Q_DECLARE_METATYPE(std::vector<Barcode>)

namespace {

Barcode At(std::vector<Point> position) {
  Barcode barcode;
  barcode.position = std::move(position);
  return barcode;
}

}  // namespace

class SymbolPlaceTest : public QObject {
  Q_OBJECT

 private slots:
  void nextPlace_data() {
    QTest::addColumn<std::vector<Barcode>>("found");
    QTest::addColumn<QRect>("place");
    QTest::newRow("nothing found") << std::vector<Barcode>{} << QRect();
    QTest::newRow("a square symbol, grown a quarter each way")
        << std::vector<Barcode>{At({{200, 100}, {280, 100}, {280, 180}, {200, 180}})}
        << QRect(QPoint(180, 80), QPoint(300, 200));
    // The ends of one line across bars: a band a quarter of its length above and below.
    QTest::newRow("a linear symbol's line")
        << std::vector<Barcode>{At({{100, 240}, {300, 240}})}
        << QRect(QPoint(50, 190), QPoint(350, 290));
    QTest::newRow("clipped at the frame's corner")
        << std::vector<Barcode>{At({{0, 0}, {60, 0}, {60, 60}, {0, 60}})}
        << QRect(QPoint(0, 0), QPoint(75, 75));
    // The margin comes from the joint box, not from each symbol: 200 by 40 gives a quarter of 200,
    // so 50 on every side.
    QTest::newRow("two symbols: around both")
        << std::vector<Barcode>{At({{100, 100}, {140, 140}}), At({{260, 100}, {300, 140}})}
        << QRect(QPoint(50, 50), QPoint(350, 190));
    // The box of 560 by 400 would grow by 140 each way, past the frame on all four sides, so no
    // place is given.
    QTest::newRow("most of the frame: scanned whole")
        << std::vector<Barcode>{At({{40, 40}, {600, 40}, {600, 440}, {40, 440}})} << QRect();
  }
  void nextPlace() {
    QFETCH(std::vector<Barcode>, found);
    QFETCH(QRect, place);
    QCOMPARE(NextPlace(found, QSize(640, 480)), place);
  }
};

QTEST_MAIN(SymbolPlaceTest)
#include "SymbolPlace_test.moc"
