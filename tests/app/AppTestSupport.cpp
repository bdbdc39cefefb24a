#include "AppTestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTransform>

#include "ReplaySource.h"

namespace quillon::app::test {

// The message is recorded first, so a test can see it while it is still held. The nested loop
// keeps timers and queued events running, as a modal box would.
void TFakeDialogs::ShowMessage(QWidget*, const QString& text) {
  messages << text;
  // Without a hold time the call returns at once and neither onOpen nor onClose is called.
  if (holdMs <= 0) return;
  if (onOpen) onOpen();
  QEventLoop loop;
  QTimer::singleShot(holdMs, &loop, &QEventLoop::quit);
  QTimer poll;
  if (closeWhen) {
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (closeWhen()) loop.quit();
    });
    // closeWhen is asked every 10 ms; holdMs stays the upper limit if it never turns true.
    poll.start(10);
  }
  loop.exec();
  if (onClose) onClose();
}

TWindow::TWindow(const QStringList& paths, double fps)
    : form(std::make_unique<TMainForm>(std::make_unique<TReplaySource>(paths, fps),
                                       std::make_unique<TDialogsProxy>(dialogs))) {
  form->show();
}

TWindow::~TWindow() {
  // Runs the event loop until no scan is left or the wait times out. The form may already be gone
  // if a test released it early.
  if (form) QTRY_COMPARE(form->RunningScans(), 0);
}

QStringList TWindow::Listed() const {
  QStringList texts;
  for (int i = 0; i < form->Barcodes()->count(); ++i) texts << form->Barcodes()->item(i)->text();
  return texts;
}

void TWindow::ClickCamera() { QTest::mouseClick(form->CameraButton(), Qt::LeftButton); }

void TWindow::LoadTest(const QString& file) {
  // Must be set before the click, which is what makes the window ask for a file.
  dialogs.fileToOpen = file;
  QTest::mouseClick(form->LoadTestButton(), Qt::LeftButton);
}

namespace {

constexpr int kQrModule = 6;
constexpr int kQrQuietZone = 4;

// A QR symbol from qrencode (6 pixels a module, quiet zone of 4 modules), or a Code 128
// symbol from zint (one pixel a module, with its text below).
QImage RenderSymbol(TSymbol symbol, const QString& text, const QString& file) {
  QProcess encoder;
  if (symbol == TSymbol::QrCode)
    encoder.start(QStringLiteral("qrencode"), {"-s", QString::number(kQrModule), "-m",
                                               QString::number(kQrQuietZone), "-o", file, text});
  else
    encoder.start(QStringLiteral("zint"), {"-b", "20", "--scale", "1", "-o", file, "-d", text});
  // A missing encoder, a run over 30 seconds or an error code gives a null image, which Create
  // reports.
  if (!encoder.waitForFinished(30000) || encoder.exitCode() != 0) return {};
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

QImage OnWhiteFrame(const QImage& image, int width, int height) {
  QImage frame(width, height, QImage::Format_RGB32);
  frame.fill(Qt::white);
  QPainter painter(&frame);
  painter.drawImage((width - image.width()) / 2, (height - image.height()) / 2, image);
  return frame;
}

}  // namespace

QString TTestFiles::Name(TSymbol symbol) {
  return symbol == TSymbol::QrCode ? QStringLiteral("qr") : QStringLiteral("code128");
}

void TTestFiles::Create() {
  QVERIFY(dir_.isValid());
  const QDir top(dir_.path());
  QVERIFY(top.mkpath("blank") && top.mkpath("empty"));
  QVERIFY(OnWhiteFrame(QImage(), 640, 480).save(BlankFrames() + "/white.png"));
  for (TSymbol symbol : {TSymbol::QrCode, TSymbol::Code128}) {
    QVERIFY(top.mkpath(SymbolFrames(symbol)));
    const QImage image = RenderSymbol(symbol, SymbolText(), SymbolFile(symbol));
    QVERIFY2(!image.isNull(), "the symbol encoder failed");
    // A larger symbol would be cut off at the frame's edges.
    QVERIFY(image.width() <= 640 && image.height() <= 480);
    QVERIFY(OnWhiteFrame(image, 640, 480).save(SymbolFrames(symbol) + "/frame.png"));
  }
  // The QR image turned about its centre, which stays at the frame's centre.
  const QImage qr(SymbolFile(TSymbol::QrCode));
  // The step added last acts first: the image's centre moves to the origin, turns there, then
  // moves to the frame's centre (320, 240).
  QTransform turn;
  turn.translate(320, 240);
  turn.rotate(kTurnDegrees);
  turn.translate(-qr.width() / 2.0, -qr.height() / 2.0);
  QImage turned(640, 480, QImage::Format_RGB32);
  turned.fill(Qt::white);
  {
    // The inner scope ends painting before the image is saved.
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(turn);
    painter.drawImage(0, 0, qr);
  }
  QVERIFY(top.mkpath("turned"));
  QVERIFY(turned.save(TurnedFrames() + "/frame.png"));
  // The quiet zone is 4 * 6 = 24 pixels wide; an image 198 pixels wide has its modules between 24
  // and 174.
  const double low = kQrQuietZone * kQrModule;
  const double high = qr.width() - low;
  turnedCorners_ = turn.map(QPolygonF({{low, low}, {high, low}, {high, high}, {low, high}}));

  QFile text(TextFile());
  QVERIFY(text.open(QIODevice::WriteOnly));
  text.write("This is a text file, not a picture.\n");
}

}  // namespace quillon::app::test
