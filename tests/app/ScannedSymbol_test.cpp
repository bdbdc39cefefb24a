// What the window keeps of a barcode: a GS1 symbol's details give its human-readable form and
// each AI by name, an invalid one marked.
#include <QTest>

#include "ScannedSymbol.h"

using quillon::Barcode;
using quillon::app::Details;

class ScannedSymbolTest : public QObject {
  Q_OBJECT

 private slots:
  void gs1Details() {
    Barcode barcode;
    barcode.gs1 = true;
    barcode.gs1HumanReadable = "(01)09521234543213(17)251301";
    barcode.gs1Elements = {{"01", "GTIN", "09521234543213", ""},
                           {"17", "USE BY or EXPIRY", "251301", "date"}};
    QCOMPARE(Details(barcode), QStringLiteral("GS1: (01)09521234543213(17)251301\n"
                                              "(01) GTIN: 09521234543213\n"
                                              "(17) USE BY or EXPIRY: 251301 \u2014 invalid: date"));
    QCOMPARE(Details(Barcode{}), QString());
  }
};

QTEST_MAIN(ScannedSymbolTest)
#include "ScannedSymbol_test.moc"
