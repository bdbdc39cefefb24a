#include "uMain.h"

#include <algorithm>
#include <optional>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include "PreviewCrop.h"

namespace quillon::app {
namespace {

QPushButton* ToolButton(const QString& name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setFixedSize(110, 38);
  QFont font = button->font();
  font.setPixelSize(15);
  button->setFont(font);
  return button;
}

// A test image with transparency is shown and scanned as if printed on white paper.
QImage OpaqueBitmap(const QImage& image) {
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
  QImage opaque(image.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  QPainter painter(&opaque);
  painter.drawImage(0, 0, image);
  return opaque;
}

TBitmapView ViewOf(const QImage& image) {
  return TBitmapView{image.constBits(), image.width(), image.height(),
                     static_cast<int>(image.bytesPerLine()), TPixelLayout::BGRA};
}

}  // namespace

void TImageView::SetBitmap(QImage bitmap) {
  bitmap_ = std::move(bitmap);
  update();
}

void TImageView::paintEvent(QPaintEvent*) {
  if (bitmap_.isNull()) return;
  const QSize fitted = bitmap_.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                     fitted);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, bitmap_);
}

TMainForm::TMainForm(std::unique_ptr<ICameraSource> camera, std::unique_ptr<IUserDialogs> dialogs,
                     QWidget* parent)
    : QWidget(parent), CameraComponent1(std::move(camera)), FDialogs(std::move(dialogs)) {
  // Scans run one at a time, but every outcome holds a pool thread until its message box is
  // closed: room for several open boxes keeps later frames scanned meanwhile.
  scanPool_.setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Quillon Barcode Reder Demo"));
  resize(444, 611);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Layout2 = new QWidget(this);
  Layout2->setObjectName(QStringLiteral("Layout2"));
  outer->addWidget(Layout2);
  auto* column = new QVBoxLayout(Layout2);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  ToolBar3 = new QToolBar(Layout2);
  ToolBar3->setObjectName(QStringLiteral("ToolBar3"));
  ToolBar3->setFixedHeight(44);
  ToolBar3->setMovable(false);
  ToolBar3->setContentsMargins(0, 0, 0, 0);
  ToolBar3->layout()->setContentsMargins(3, 3, 3, 3);
  ToolBar3->layout()->setSpacing(6);
  btnCamera = ToolButton(QStringLiteral("btnCamera"), QStringLiteral("Start"), ToolBar3);
  btnLoadText = ToolButton(QStringLiteral("btnLoadText"), QStringLiteral("Load Test"), ToolBar3);
  Label1 = new QLabel(ToolBar3);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label1->setContentsMargins(0, 0, 10, 0);
  Label1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  ToolBar3->addWidget(btnCamera);
  ToolBar3->addWidget(btnLoadText);
  ToolBar3->addWidget(Label1);
  column->addWidget(ToolBar3);

  imgCamera = new TImageView(Layout2);
  imgCamera->setObjectName(QStringLiteral("imgCamera"));
  imgCamera->setFixedHeight(354);
  imgCamera->setMinimumWidth(212);  // keeps the crop of a frame within a sane height
  auto* imageRow = new QHBoxLayout;
  imageRow->setContentsMargins(10, 0, 10, 0);
  imageRow->addWidget(imgCamera);
  column->addLayout(imageRow);

  lbBarcodes = new QListWidget(Layout2);
  lbBarcodes->setObjectName(QStringLiteral("lbBarcodes"));
  auto* listRow = new QHBoxLayout;
  listRow->setContentsMargins(3, 3, 3, 3);
  listRow->addWidget(lbBarcodes);
  column->addLayout(listRow, 1);

  connect(btnCamera, &QPushButton::clicked, this, [this] { btnCameraClick(); });
  connect(btnLoadText, &QPushButton::clicked, this, [this] { btnLoadTextClick(); });
  CameraComponent1->SetFrameHandler([this] { CameraComponent1SampleBufferReady(); });
  CameraComponent1->SetStateHandler([this] { CameraStateChanged(); });
  FormCreate();
}

TMainForm::~TMainForm() { FormDestroy(); }

void TMainForm::FormCreate() {
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            const bool background =
                state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
            AppEventHandler(background ? TApplicationEvent::EnteredBackground
                                       : TApplicationEvent::Other);
          });
  connect(qGuiApp, &QCoreApplication::aboutToQuit, this,
          [this] { AppEventHandler(TApplicationEvent::WillTerminate); });
  FScanManager = std::make_unique<TScanManager>(TBarcodeFormat::AUTO, nullptr);
}

void TMainForm::FormDestroy() {
  SetCameraActive(false);
  CameraComponent1->SetStateHandler({});
  resultGate_.Close();
  WaitForScans();
  FScanManager.reset();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  SetCameraActive(false);
  event->accept();
}

void TMainForm::AppEventHandler(TApplicationEvent event) {
  if (event == TApplicationEvent::EnteredBackground || event == TApplicationEvent::WillTerminate)
    SetCameraActive(false);
}

void TMainForm::SetCameraActive(bool Value) {
  cameraWanted_ = false;  // state changes reported during this call are its own
  // A frame waiting for the main thread must be let go before the camera can stop.
  if (Value)
    frameGate_.Open();
  else
    frameGate_.Close();
  CameraComponent1->SetActive(Value);
  const bool active = CameraComponent1->Active();
  cameraWanted_ = active;
  btnCamera->setText(active ? QStringLiteral("Stop") : QStringLiteral("Start"));
  if (Value && !active) {
    const QString why = CameraComponent1->LastError();
    FDialogs->ShowMessage(this, why.isEmpty() ? QStringLiteral("The camera did not start.") : why);
  }
}

void TMainForm::CameraStateChanged() {
  if (!cameraWanted_ || CameraComponent1->Active()) return;
  // The camera stopped of its own accord (unplugged, taken by another program, an error).
  SetCameraActive(false);
  const QString why = CameraComponent1->LastError();
  // Told after the camera's own signal has returned rather than inside it.
  QMetaObject::invokeMethod(
      this,
      [this, why] {
        FDialogs->ShowMessage(this, why.isEmpty() ? QStringLiteral("The camera stopped.") : why);
      },
      Qt::QueuedConnection);
}

void TMainForm::btnCameraClick() {
  if (CameraComponent1->Active()) {
    SetCameraActive(false);
    return;
  }
  SetCameraActive(false);
  CameraComponent1->SelectBackCamera();
  CameraComponent1->SetContinuousAutoFocus();
  CameraComponent1->SetResolutionPriority();
  CameraComponent1->SetQuality(TCaptureQuality::High);
  CameraComponent1->SetQuality(TCaptureQuality::Medium);
  const TCaptureSetting setting = CameraComponent1->CaptureSetting();
  Label1->setText(QString::asprintf("%dx%d/%.0ffps", setting.width, setting.height,
                                    setting.frameRate));
  lbBarcodes->clear();
  SetCameraActive(true);
}

void TMainForm::CameraComponent1SampleBufferReady() {
  frameGate_.RunAndWait([this] { GetImage(); });
}

void TMainForm::GetImage() {
  const QImage frame = CameraComponent1->NewestFrame();
  if (frame.isNull()) return;
  const TPreviewCrop crop =
      PreviewCrop(frame.width(), frame.height(), imgCamera->width(), imgCamera->height());
  imgCamera->SetBitmap(frame.copy(0, crop.top, crop.width, crop.height));
  ++framesShown_;
  if (FScanInProgress.exchange(true)) return;
  ++framesScanned_;
  StartScan(imgCamera->Bitmap().copy(), TScanKind::Camera);
}

void TMainForm::btnLoadTextClick() {
  const QString file = FDialogs->OpenFileName(this);
  if (file.isEmpty()) return;
  QImageReader reader(file);
  const QImage image = reader.read();
  if (image.isNull()) {
    FDialogs->ShowMessage(this, QStringLiteral("Cannot load the test image %1: %2")
                                    .arg(file, reader.errorString()));
    return;
  }
  imgCamera->SetBitmap(OpaqueBitmap(image));
  FScanInProgress = true;
  StartScan(imgCamera->Bitmap().copy(), TScanKind::Test);
}

void TMainForm::StartScan(QImage bitmap, TScanKind kind) {
  {
    std::lock_guard lock(tasksMutex_);
    ++runningTasks_;
  }
  scanPool_.start([this, bitmap = std::move(bitmap), kind] {
    ScanTask(bitmap, kind);
    // Notified under the lock: once the count reaches zero the window may be gone.
    std::lock_guard lock(tasksMutex_);
    --runningTasks_;
    tasksDone_.notify_all();
  });
}

void TMainForm::ScanTask(const QImage& bitmap, TScanKind kind) {
  std::unique_ptr<TReadResult> result;
  std::optional<QString> error;
  {
    std::lock_guard lock(scanMutex_);
    FScanInProgress = true;
    try {
      const TBitmapView view = ViewOf(bitmap);
      result = scanCall_ ? scanCall_(*FScanManager, view) : FScanManager->Scan(view);
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    } catch (...) {
      error = QStringLiteral("The scan failed.");
    }
    FScanInProgress = false;
  }
  if (error) {
    resultGate_.RunAndWait([&] { FDialogs->ShowMessage(this, *error); });
  } else if (result) {
    const QString text = QString::fromStdString(result->Text());
    result.reset();
    resultGate_.RunAndWait([&] { ShowResult(text, kind); });
  }
}

void TMainForm::ShowResult(const QString& text, TScanKind kind) {
  if (kind == TScanKind::Camera) {
    const QList<QListWidgetItem*> listed = lbBarcodes->findItems(text, Qt::MatchExactly);
    if (!listed.isEmpty()) {
      lbBarcodes->setCurrentItem(listed.first());
      return;
    }
  }
  lbBarcodes->insertItem(0, text);
  FDialogs->ShowMessage(this, QStringLiteral("SCANNED: ") + text);
}

int TMainForm::RunningScans() {
  std::lock_guard lock(tasksMutex_);
  return runningTasks_;
}

void TMainForm::WaitForScans() {
  std::unique_lock lock(tasksMutex_);
  tasksDone_.wait(lock, [this] { return runningTasks_ == 0; });
}

}  // namespace quillon::app
