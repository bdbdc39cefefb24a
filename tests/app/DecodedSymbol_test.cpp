// The window with decoded symbols: the camera flow and the test-image flow on the real scan
// manager, for a QR and a linear symbol, and the outline over the preview.
#include <cmath>

#include <QListWidget>
#include <QTest>

#include "AppTestSupport.h"
#include "EntryList.h"
#include "PreviewCrop.h"

using quillon::app::EntryOf;
using quillon::app::PlacePreview;
using quillon::app::PreviewCrop;
using quillon::app::TImageView;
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

  // While the "SCANNED: " box is open, later frames are scanned already. The box waits for
  // five more frames (however slow a scan is on this machine) and gives up after 15 s.
  void scansGoOnWhileMessageOpen() {
    TWindow w({files_.SymbolFrames(TSymbol::QrCode)});
    long atOpen = 0;
    long atClose = 0;
    w.dialogs.holdMs = 15000;
    w.dialogs.onOpen = [&] { atOpen = w.form->FramesScanned(); };
    w.dialogs.closeWhen = [&] { return w.form->FramesScanned() >= atOpen + 5; };
    w.dialogs.onClose = [&] { atClose = w.form->FramesScanned(); };
    w.ClickCamera();
    QTRY_VERIFY_WITH_TIMEOUT(atClose > 0, 30000);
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
    // Each entry tells its symbology, and its tooltip the metadata and the time read.
    const auto entry = EntryOf(*w.form->Barcodes()->item(0));
    QCOMPARE(entry.symbology, symbol == TSymbol::QrCode ? "QR_CODE" : "CODE_128");
    QVERIFY(entry.time.isValid() && entry.time.secsTo(QDateTime::currentDateTime()) < 60);
    const QString tip = w.form->Barcodes()->item(0)->toolTip();
    QVERIFY2(tip.contains(entry.symbology) && tip.contains("Read at "), qPrintable(tip));
    if (symbol == TSymbol::QrCode) QVERIFY2(tip.contains("Error correction: L"), qPrintable(tip));
    // The still image's outline lies on the image as the preview fits it into the view.
    const auto outlines = w.form->PreviewView()->OutlinesInView();
    QCOMPARE(outlines.size(), size_t{1});
    const QRect target = w.form->PreviewView()->Placement().target;
    for (QPointF p : outlines[0]) QVERIFY(QRectF(target).adjusted(-1, -1, 1, 1).contains(p));
    // No later frame renews or contradicts it: it stays while the image is shown.
    if (symbol == TSymbol::QrCode) {
      QTest::qWait(TImageView::kHoldMs + TImageView::kFadeMs + 200);
      QCOMPARE(w.form->PreviewView()->OutlineOpacity(), 1.0);
      QCOMPARE(w.form->PreviewView()->OutlinesInView().size(), size_t{1});
    }
  }

  // A turned symbol's outline runs along its edges in the preview, through the preview's crop
  // of the frame (rows -27 to 507) and its scale, and fades once no frame renews it.
  void outlineFollowsTurnedSymbol() {
    TWindow w({files_.TurnedFrames()});
    TImageView& view = *w.form->PreviewView();
    w.ClickCamera();
    QTRY_VERIFY_WITH_TIMEOUT(w.form->Barcodes()->count() == 1, 15000);
    QTRY_VERIFY(!view.OutlinesInView().empty());
    const QPolygonF outline = view.OutlinesInView().front();
    QCOMPARE(outline.size(), 4);
    const auto placement = PlacePreview(PreviewCrop(640, 480, 424, 354), view.size());
    QCOMPARE(view.Placement().target, placement.target);
    for (QPointF corner : files_.TurnedCorners()) {
      const QPointF expected = placement.ToView(corner);
      // Within a third of a module (6 frame pixels, 4 in the view).
      const bool near = std::any_of(outline.begin(), outline.end(), [&](QPointF p) {
        return std::hypot(p.x() - expected.x(), p.y() - expected.y()) < 1.5;
      });
      QVERIFY2(near, qPrintable(QString("no corner near (%1, %2)").arg(expected.x()).arg(expected.y())));
    }
    // Drawn in the outline's colour halfway along a side, and gone once it has faded.
    const QPoint side = ((outline[0] + outline[1]) / 2).toPoint();
    const auto green = [&] {
      const QColor c = view.grab().toImage().pixelColor(side);
      return c.green() > 150 && c.red() < 120 && c.blue() < 120;
    };
    QVERIFY(green());
    w.ClickCamera();
    QTRY_VERIFY_WITH_TIMEOUT(view.OutlinesInView().empty(), 5000);
    QCOMPARE(view.OutlineOpacity(), 0.0);
    QVERIFY(!green());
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
