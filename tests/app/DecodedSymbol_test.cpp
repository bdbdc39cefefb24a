// The window with decoded symbols: the camera flow and the test-image flow on the real scan
// manager, for a QR and a linear symbol.
#include <QListWidget>
#include <QTest>

#include "AppTestSupport.h"

using quillon::app::test::TSymbol;
using quillon::app::test::TTestFiles;
using quillon::app::test::TWindow;

class DecodedSymbolTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { files_.Create(); }

  void cameraListsSymbolOnce_data() { Symbols(); }
  // The same symbol seen in many frames is listed once, with one message; later sightings
  // select the entry and show nothing.
  void cameraListsSymbolOnce() {
    QFETCH(TSymbol, symbol);
    const QString text = TTestFiles::SymbolText();
    TWindow w({files_.SymbolFrames(symbol)});
    w.ClickCamera();
    QTRY_VERIFY_WITH_TIMEOUT(w.form->Barcodes()->count() == 1, 15000);
    QCOMPARE(w.Listed(), QStringList{text});
    QCOMPARE(w.dialogs.messages, QStringList{"SCANNED: " + text});
    w.form->Barcodes()->setCurrentRow(-1);
    const long scanned = w.form->FramesScanned();
    QTRY_VERIFY_WITH_TIMEOUT(w.form->FramesScanned() >= scanned + 3, 15000);
    QTRY_COMPARE(w.form->Barcodes()->currentRow(), 0);
    w.ClickCamera();
    QTRY_COMPARE(w.form->RunningScans(), 0);
    QCOMPARE(w.Listed(), QStringList{text});
    QCOMPARE(w.dialogs.messages.size(), 1);
  }

  // While the "SCANNED: " box is open, later frames are scanned already.
  void scansGoOnWhileMessageOpen() {
    TWindow w({files_.SymbolFrames(TSymbol::QrCode)});
    long atOpen = 0;
    long atClose = 0;
    w.dialogs.holdMs = 700;
    w.dialogs.onOpen = [&] { atOpen = w.form->FramesScanned(); };
    w.dialogs.onClose = [&] { atClose = w.form->FramesScanned(); };
    w.ClickCamera();
    QTRY_VERIFY_WITH_TIMEOUT(atClose > 0, 15000);
    QVERIFY2(atClose >= atOpen + 5, qPrintable(QString("%1 -> %2").arg(atOpen).arg(atClose)));
    w.ClickCamera();
    QCOMPARE(w.dialogs.messages.size(), 1);
  }

  void loadTestAlwaysInserts_data() { Symbols(); }
  // A test image's text goes to the top each time, listed already or not.
  void loadTestAlwaysInserts() {
    QFETCH(TSymbol, symbol);
    const QString text = TTestFiles::SymbolText();
    TWindow w({files_.BlankFrames()});
    w.form->Barcodes()->addItem("older");
    w.LoadTest(files_.SymbolFile(symbol));
    QTRY_COMPARE(w.Listed(), (QStringList{text, "older"}));
    QCOMPARE(w.form->Preview().size(), QImage(files_.SymbolFile(symbol)).size());
    QTRY_COMPARE(w.form->RunningScans(), 0);
    w.LoadTest(files_.SymbolFile(symbol));
    QTRY_COMPARE(w.Listed(), (QStringList{text, text, "older"}));
    QCOMPARE(w.dialogs.messages, QStringList(2, "SCANNED: " + text));
  }

 private:
  static void Symbols() {
    QTest::addColumn<TSymbol>("symbol");
    QTest::newRow("QR Code") << TSymbol::QrCode;
    QTest::newRow("Code 128") << TSymbol::Code128;
  }

  TTestFiles files_;
};

QTEST_MAIN(DecodedSymbolTest)
#include "DecodedSymbol_test.moc"
