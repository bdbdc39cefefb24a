#include "AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "ReplaySource.h"

namespace quillon::app::test {

TWindow::TWindow(const QStringList& paths, double fps)
    : form(std::make_unique<TMainForm>(std::make_unique<TReplaySource>(paths, fps),
                                       std::make_unique<TDialogsProxy>(dialogs))) {
  form->show();
}

TWindow::~TWindow() {
  if (form) QTRY_COMPARE(form->RunningScans(), 0);
}

QStringList TWindow::Listed() const {
  QStringList texts;
  for (int i = 0; i < form->Barcodes()->count(); ++i) texts << form->Barcodes()->item(i)->text();
  return texts;
}

void TWindow::ClickCamera() { QTest::mouseClick(form->CameraButton(), Qt::LeftButton); }

void TWindow::LoadTest(const QString& file) {
  dialogs.fileToOpen = file;
  QTest::mouseClick(form->LoadTestButton(), Qt::LeftButton);
}

namespace {

// 6 pixels a module, quiet zone of 4 modules.
QImage RenderQr(const QString& text, const QString& file) {
  QProcess qrencode;
  qrencode.start(QStringLiteral("qrencode"),
                 {QStringLiteral("-s"), QStringLiteral("6"), QStringLiteral("-m"),
                  QStringLiteral("4"), QStringLiteral("-o"), file, text});
  if (!qrencode.waitForFinished(30000) || qrencode.exitCode() != 0) return {};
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

void TTestFiles::Create() {
  QVERIFY(dir_.isValid());
  const QDir top(dir_.path());
  QVERIFY(top.mkpath("blank") && top.mkpath("symbol") && top.mkpath("empty"));
  QVERIFY(OnWhiteFrame(QImage(), 640, 480).save(BlankFrames() + "/white.png"));
  const QImage symbol = RenderQr(SymbolText(), SymbolFile());
  QVERIFY2(!symbol.isNull(), "qrencode failed");
  QVERIFY(OnWhiteFrame(symbol, 640, 480).save(SymbolFrames() + "/frame.png"));
  QFile text(TextFile());
  QVERIFY(text.open(QIODevice::WriteOnly));
  text.write("This is a text file, not a picture.\n");
}

}  // namespace quillon::app::test
