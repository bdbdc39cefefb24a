#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include <thread>

#include <QElapsedTimer>
#include <QLineF>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMediaDevices>
#include <QMenuBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QThreadPool>
#include <QToolBar>

#include "AppTestSupport.h"
#include "QtCameraSource.h"
#include "ReplaySource.h"
#include "uMain.h"

using namespace quillon;
using namespace quillon::app;
using quillon::app::test::TFakeDialogs;
using quillon::app::test::TWindow;

namespace {

// Lets a test hold scans inside the scan call and see how many run at once. A held scan goes
// on by itself after 10 s, so that a failed test cannot hang on it.
struct TScanGate {
  TMainForm::TScanCall Call() {
    return [this](const ImageView& image, const ReaderOptions& options) {
      const int now = ++inside;
      int seen = most;
      while (now > seen && !most.compare_exchange_weak(seen, now)) {}
      ++calls;
      release.tryAcquire(1, 10000);
      --inside;
      if (!result) return ReadBarcodes(image, options);
      Barcode barcode;
      barcode.text = result->toStdString();
      barcode.format = BarcodeFormat::QR_CODE;
      return std::vector<Barcode>{barcode};
    };
  }
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  std::atomic<int> calls{0};
  QSemaphore release;
  std::optional<QString> result;  // returned instead of the manager's result when set
};

// A camera the test switches off as a device would: it reports every change of state, its own
// and those asked for, through the state handler, as QtMultimedia does.
class TFakeCamera : public ICameraSource {
 public:
  void SetFrameHandler(TFrameHandler) override {}
  void SetStateHandler(TStateHandler handler) override { onState_ = std::move(handler); }
  void SetActive(bool value) override {
    const bool changed = value != active_;
    active_ = value;
    if (changed && onState_) onState_();
  }
  bool Active() const override { return active_; }
  QString LastError() const override { return error_; }
  void SelectBackCamera() override {}
  void SetContinuousAutoFocus() override {}
  void SetResolutionPriority() override {}
  void SetQuality(TCaptureQuality) override {}
  TCaptureSetting CaptureSetting() const override { return {1280, 720, 29.97}; }
  QImage NewestFrame() const override { return {}; }

  void StopByItself(const QString& error) {
    error_ = error;
    SetActive(false);
  }

 private:
  bool active_ = false;
  QString error_;
  TStateHandler onState_;
};

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { files_.Create(); }

  void designLayout() {
    TWindow w({Blank()});
    TMainForm& form = *w.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Quillon Barcode Reder Demo"));
    // The client area under the menu bar.
    QCOMPARE(form.findChild<QWidget*>("Layout2")->size(), QSize(444, 611));
    QCOMPARE(form.findChild<QWidget*>("Layout2")->y(), form.MenuBar()->height());
    QCOMPARE(form.CameraButton()->text(), QStringLiteral("Start"));
    QCOMPARE(form.CameraButton()->size(), QSize(110, 38));
    QCOMPARE(form.CameraButton()->font().pixelSize(), 15);
    QCOMPARE(form.LoadTestButton()->text(), QStringLiteral("Load Test"));
    QCOMPARE(form.LoadTestButton()->size(), QSize(110, 38));
    QVERIFY(form.LoadTestButton()->x() > form.CameraButton()->x());
    QVERIFY(form.CaptureLabel()->text().isEmpty());
    QVERIFY(form.CaptureLabel()->alignment() & Qt::AlignRight);
    QCOMPARE(form.findChild<QToolBar*>("ToolBar3")->height(), 44);
    QCOMPARE(form.PreviewView()->size(), QSize(424, 354));
    QCOMPARE(form.Barcodes()->count(), 0);
    for (const char* name : {"Layout2", "imgCamera", "lbBarcodes", "Label1"})
      QVERIFY2(form.findChild<QWidget*>(name) != nullptr, name);
  }

  // Start fills the label, empties the list and shows cropped frames; Start again stops.
  void startShowsCroppedFramesAndStops() {
    TWindow w({Blank()});
    w.form->Barcodes()->addItem("from before");
    w.ClickCamera();
    QCOMPARE(w.form->CameraButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(w.form->CaptureLabel()->text(), QStringLiteral("640x480/30fps"));
    QCOMPARE(w.form->Barcodes()->count(), 0);
    QTRY_VERIFY(w.form->FramesShown() >= 3);
    QCOMPARE(w.form->Preview().size(), QSize(640, 534));  // rows -27 to 507 of the frame
    QCOMPARE(w.form->Preview().pixel(320, 0), qRgb(0, 0, 0));  // above the frame
    QCOMPARE(w.form->Preview().pixel(320, 27), qRgb(255, 255, 255));
    w.ClickCamera();
    QCOMPARE(w.form->CameraButton()->text(), QStringLiteral("Start"));
    QVERIFY(!w.form->Camera().Active());
    const long shown = w.form->FramesShown();
    QTest::qWait(200);
    QCOMPARE(w.form->FramesShown(), shown);
    QVERIFY(w.dialogs.messages.isEmpty());
  }

  // The label names the size of the frames shown: a replay of images of several sizes
  // renews it as each size comes up, and it never stays at the first one.
  void captureLabelFollowsTheFrames() {
    const QString symbol = files_.SymbolFile(test::TSymbol::QrCode);
    const QSize other = QImage(symbol).size();
    QVERIFY(other != QSize(640, 480));
    TWindow w({Blank(), symbol}, 100);
    w.ClickCamera();
    const QString otherLabel = QString("%1x%2/100fps").arg(other.width()).arg(other.height());
    QTRY_COMPARE_WITH_TIMEOUT(w.form->CaptureLabel()->text(), otherLabel, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(w.form->CaptureLabel()->text(), QStringLiteral("640x480/100fps"),
                              10000);
    w.ClickCamera();
  }

  void cameraThatDoesNotStart() {
    TWindow w({files_.EmptyFolder()});
    w.ClickCamera();
    QCOMPARE(w.form->CameraButton()->text(), QStringLiteral("Start"));
    QCOMPARE(w.dialogs.messages.size(), 1);
    QVERIFY2(w.dialogs.messages[0].startsWith("No image files to replay"),
             qPrintable(w.dialogs.messages[0]));
  }

  // A camera that stops of its own accord sets the button back and says why; stops asked for
  // say nothing.
  void cameraThatStopsByItself() {
    TFakeDialogs dialogs;
    auto camera = std::make_unique<TFakeCamera>();
    TFakeCamera* device = camera.get();
    TMainForm form(std::move(camera), std::make_unique<test::TDialogsProxy>(dialogs));
    QTest::mouseClick(form.CameraButton(), Qt::LeftButton);
    QCOMPARE(form.CaptureLabel()->text(), QStringLiteral("1280x720/30fps"));
    QTest::mouseClick(form.CameraButton(), Qt::LeftButton);
    form.AppEventHandler(TApplicationEvent::EnteredBackground);
    QTest::mouseClick(form.CameraButton(), Qt::LeftButton);
    QCOMPARE(form.CameraButton()->text(), QStringLiteral("Stop"));
    device->StopByItself("Camera unplugged");
    QCOMPARE(form.CameraButton()->text(), QStringLiteral("Start"));
    QTRY_COMPARE(dialogs.messages, QStringList{"Camera unplugged"});
    QTest::qWait(20);
    QCOMPARE(dialogs.messages.size(), 1);
  }

  void machineWithoutCamera() {
    if (!QMediaDevices::videoInputs().isEmpty()) QSKIP("this machine has a camera");
    auto fakeDialogs = std::make_unique<TFakeDialogs>();
    TFakeDialogs* dialogs = fakeDialogs.get();
    TMainForm form(std::make_unique<TQtCameraSource>(), std::move(fakeDialogs));
    form.show();
    QTest::mouseClick(form.CameraButton(), Qt::LeftButton);
    QCOMPARE(form.CameraButton()->text(), QStringLiteral("Start"));
    QCOMPARE(dialogs->messages, QStringList{"No camera was found on this computer."});
  }

  void applicationEventsStopTheCamera_data() {
    QTest::addColumn<TApplicationEvent>("event");
    QTest::addColumn<QString>("button");
    QTest::newRow("background") << TApplicationEvent::EnteredBackground << "Start";
    QTest::newRow("terminate") << TApplicationEvent::WillTerminate << "Start";
    QTest::newRow("other") << TApplicationEvent::Other << "Stop";
  }
  void applicationEventsStopTheCamera() {
    QFETCH(TApplicationEvent, event);
    QFETCH(QString, button);
    TWindow w({Blank()});
    w.ClickCamera();
    w.form->AppEventHandler(event);
    QCOMPARE(w.form->CameraButton()->text(), button);
    QCOMPARE(w.form->Camera().Active(), button == "Stop");
  }

  void loadThatFails_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not an image") << files_.TextFile() << "not a readable image";
    QTest::newRow("missing") << files_.Missing() << "No such file or directory";
  }
  // The toolkit's reason reaches the user; the list, the preview and the scans stay as they are.
  void loadThatFails() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    TScanGate scans;
    TWindow w({Blank()});
    w.form->SetScanCallForTesting(scans.Call());
    w.form->Barcodes()->addItem("kept");
    w.LoadTest(file);
    QCOMPARE(w.dialogs.messages.size(), 1);
    const QString message = w.dialogs.messages[0];
    QVERIFY2(message.contains(file) && message.contains(reason), qPrintable(message));
    QCOMPARE(w.Listed(), QStringList{"kept"});
    QVERIFY(w.form->Preview().isNull());
    QCOMPARE(w.form->RunningScans(), 0);
    QCOMPARE(scans.calls.load(), 0);
  }

  void loadCancelled() {
    TWindow w({Blank()});
    w.LoadTest(QString());
    QCOMPARE(w.dialogs.openDialogs, 1);
    QVERIFY(w.dialogs.messages.isEmpty());
    QCOMPARE(w.form->RunningScans(), 0);
  }

  // A raising scan shows its own message and changes no list; later frames are scanned again.
  void scanThatRaises() {
    TWindow w({Blank()}, 100);
    std::atomic<int> calls{0};
    w.form->SetScanCallForTesting([&](const ImageView& image, const ReaderOptions& options) {
      if (++calls == 1) throw Error("Format exception");
      return ReadBarcodes(image, options);
    });
    w.ClickCamera();
    QTRY_COMPARE(w.dialogs.messages, QStringList{"Format exception"});
    QTRY_VERIFY(calls >= 4);
    w.ClickCamera();
    QCOMPARE(w.Listed(), QStringList{});

    calls = 0;
    w.form->Barcodes()->addItem("kept");
    w.LoadTest(Blank() + "/white.png");
    QTRY_COMPARE(w.dialogs.messages.size(), 2);
    QCOMPARE(w.dialogs.messages[1], QStringLiteral("Format exception"));
    QCOMPARE(w.Listed(), QStringList{"kept"});
  }

  // While a scan runs, frames are shown but not scanned, and a test load waits its turn. The
  // main thread goes on painting even when Qt's own pool, which its image scaling waits for,
  // has a single thread.
  void noFrameScannedWhileScanRuns() {
    QThreadPool* qtPool = QThreadPool::globalInstance();
    const int qtThreads = qtPool->maxThreadCount();
    qtPool->setMaxThreadCount(1);
    const auto restore = qScopeGuard([&] { qtPool->setMaxThreadCount(qtThreads); });
    TScanGate scans;
    TWindow w({Blank()}, 100);
    w.form->SetScanCallForTesting(scans.Call());
    w.ClickCamera();
    QTRY_VERIFY(scans.calls > 0);
    const long shownAtStart = w.form->FramesShown();
    QTRY_VERIFY(w.form->FramesShown() >= shownAtStart + 10);
    QElapsedTimer painting;
    painting.start();
    w.form->grab();
    QVERIFY2(painting.elapsed() < 2000, qPrintable(QString::number(painting.elapsed())));
    QCOMPARE(w.form->FramesScanned(), 1L);

    w.LoadTest(Blank() + "/white.png");
    QTest::qWait(100);
    QCOMPARE(scans.calls.load(), 1);  // the test scan waits for the camera scan
    scans.release.release(1000);
    QTRY_VERIFY(w.form->FramesScanned() >= 3);
    w.ClickCamera();
    QTRY_COMPARE(w.form->RunningScans(), 0);
    QCOMPARE(scans.most.load(), 1);
    QVERIFY(scans.calls.load() >= 3);
  }

  // Every symbol of a camera frame is outlined and every new text listed, in the order read,
  // before the first message; the first, seen again, selects its entry as a single symbol does.
  void everySymbolOfAFrame() {
    TWindow w({Blank()}, 100);
    std::atomic<int> calls{0};
    w.form->SetScanCallForTesting([&](const ImageView&, const ReaderOptions&) {
      std::vector<Barcode> results;
      for (const char* text : {"first", "second"}) {
        const float x = results.empty() ? 100 : 400;
        Barcode barcode;
        barcode.text = text;
        barcode.format = BarcodeFormat::CODE_128;
        barcode.position = {{x, 300}, {x + 100, 300}};
        results.push_back(barcode);
      }
      ++calls;
      return results;
    });
    QStringList listedAtFirstMessage;
    w.dialogs.holdMs = 1;
    w.dialogs.onOpen = [&] {
      if (listedAtFirstMessage.isEmpty()) listedAtFirstMessage = w.Listed();
    };
    w.form->Barcodes()->addItem("older");
    w.ClickCamera();  // empties the list
    QTRY_COMPARE(w.dialogs.messages, (QStringList{"SCANNED: first", "SCANNED: second"}));
    QCOMPARE(listedAtFirstMessage, (QStringList{"first", "second"}));
    QCOMPARE(w.Listed(), (QStringList{"first", "second"}));
    QCOMPARE(w.form->PreviewView()->OutlinesInView().size(), size_t{2});
    w.form->Barcodes()->setCurrentRow(1);
    const int seen = calls;
    QTRY_VERIFY(calls >= seen + 2);
    QTRY_COMPARE(w.form->Barcodes()->currentRow(), 0);
    w.ClickCamera();
    QCOMPARE(w.Listed(), (QStringList{"first", "second"}));
    QCOMPARE(w.dialogs.messages.size(), 2);
  }

  // A symbol found in one frame is looked for first where it lay: the next frame's scan gets
  // the place around it, not the whole frame, and outlines it where the whole frame's scan did.
  // The code of each case is held in its scan until the test has looked at the outline.
  void nextFrameLooksWhereTheSymbolWas_data() {
    QTest::addColumn<int>("symbol");
    QTest::newRow("QR") << static_cast<int>(test::TSymbol::QrCode);
    QTest::newRow("Code 128") << static_cast<int>(test::TSymbol::Code128);
  }
  void nextFrameLooksWhereTheSymbolWas() {
    QFETCH(int, symbol);
    TWindow w({files_.SymbolFrames(static_cast<test::TSymbol>(symbol))}, 100);
    std::mutex mutex;
    std::vector<QSize> sizes;
    QSemaphore release;
    w.form->SetScanCallForTesting([&](const ImageView& image, const ReaderOptions& options) {
      size_t call;
      {
        std::lock_guard lock(mutex);
        sizes.emplace_back(image.width(), image.height());
        call = sizes.size();
      }
      if (call > 1) release.tryAcquire(1, 10000);
      return ReadBarcodes(image, options);
    });
    const auto calls = [&] {
      std::lock_guard lock(mutex);
      return sizes.size();
    };
    w.ClickCamera();
    QTRY_COMPARE(w.form->PreviewView()->OutlinesInView().size(), size_t{1});
    QTRY_COMPARE(calls(), size_t{2});  // held
    const QPolygonF whole = w.form->PreviewView()->OutlinesInView()[0];
    release.release(1);
    QTRY_COMPARE(calls(), size_t{3});  // the second frame's outcome is shown
    const QPolygonF place = w.form->PreviewView()->OutlinesInView()[0];
    release.release(1000);
    w.ClickCamera();
    QTRY_COMPARE(w.form->RunningScans(), 0);

    QCOMPARE(sizes[0], w.form->Preview().size());
    const auto area = [](QSize size) { return size.width() * size.height(); };
    QVERIFY2(area(sizes[1]) < area(sizes[0]) / 2,
             qPrintable(QString("%1x%2").arg(sizes[1].width()).arg(sizes[1].height())));
    QCOMPARE(place.size(), whole.size());
    for (int k = 0; k < whole.size(); ++k)
      QVERIFY2(QLineF(place[k], whole[k]).length() < 2.0,
               qPrintable(QString("corner %1 moved by %2")
                              .arg(k)
                              .arg(QLineF(place[k], whole[k]).length())));
    QCOMPARE(w.Listed().size(), 1);
  }

  // Closing during a scan stops the camera, waits for the scan and drops its outcome.
  void closeDuringScan() {
    TScanGate scans;
    TWindow w({Blank()}, 100);
    scans.result = "seen too late";
    w.form->SetScanCallForTesting(scans.Call());
    w.ClickCamera();
    QTRY_VERIFY(scans.calls > 0);
    std::thread releaser([&] {
      QThread::msleep(300);
      scans.release.release(1000);
    });
    w.form->close();
    QVERIFY(!w.form->Camera().Active());
    w.form.reset();  // waits for the held scan
    releaser.join();
    QCOMPARE(scans.inside.load(), 0);
    QTest::qWait(50);  // a dropped outcome must not show up later either
    QVERIFY(w.dialogs.messages.isEmpty());
  }

  // Closing while frames stream in and scans come and go on the real manager.
  void closeWhileStreaming() {
    for (int round = 0; round < 5; ++round) {
      auto form = std::make_unique<TMainForm>(
          std::make_unique<TReplaySource>(QStringList{Symbol(), Blank()}, 200),
          std::make_unique<TFakeDialogs>());
      form->show();
      QTest::mouseClick(form->CameraButton(), Qt::LeftButton);
      QTRY_VERIFY(form->FramesScanned() >= 2);
      QTest::qWait(20 * round);
      form.reset();
    }
  }

 private:
  QString Blank() const { return files_.BlankFrames(); }
  QString Symbol() const { return files_.SymbolFrames(test::TSymbol::QrCode); }

  test::TTestFiles files_;
};

QTEST_MAIN(MainFormTest)
#include "uMain_test.moc"
