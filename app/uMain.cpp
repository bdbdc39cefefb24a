#include "uMain.h"

#include <algorithm>
#include <optional>

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include "BitmapFile.h"
#include "EntryList.h"
#include "ListCsv.h"
#include "PreviewCrop.h"
#include "SymbolPlace.h"
#include "WebLink.h"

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

// The window's bitmaps are Format_RGB32: BGRA in memory on the little-endian machines Qt runs on.
ImageView ViewOf(const QImage& image) {
  return ImageView(image.constBits(), image.width(), image.height(), ImageFormat::BGRA,
                   image.bytesPerLine());
}

// The local files among dropped URLs, in the order given.
QStringList LocalFiles(const QMimeData* mime) {
  QStringList files;
  if (mime == nullptr) return files;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

}  // namespace

TMainForm::TMainForm(std::unique_ptr<ICameraSource> camera, std::unique_ptr<IUserDialogs> dialogs,
                     QWidget* parent)
    : QWidget(parent), CameraComponent1(std::move(camera)), FDialogs(std::move(dialogs)) {
  // Scans run one at a time, but every outcome holds a pool thread until its message box is
  // closed: room for several open boxes keeps later frames scanned meanwhile.
  scanPool_.setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Quillon Barcode Reder Demo"));
  setAcceptDrops(true);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  menuBar_ = new QMenuBar(this);
  outer->setMenuBar(menuBar_);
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
  lbBarcodes->setItemDelegate(new TEntryDelegate(lbBarcodes));
  lbBarcodes->setUniformItemSizes(false);
  auto* listRow = new QHBoxLayout;
  listRow->setContentsMargins(3, 3, 3, 3);
  listRow->addWidget(lbBarcodes);
  column->addLayout(listRow, 1);

  CreateActions();
  // The client area below the menu bar keeps its designed size.
  resize(444, 611 + menuBar_->sizeHint().height());

  connect(btnCamera, &QPushButton::clicked, this, [this] { btnCameraClick(); });
  connect(btnLoadText, &QPushButton::clicked, this, [this] { btnLoadTextClick(); });
  CameraComponent1->SetFrameHandler([this] { CameraComponent1SampleBufferReady(); });
  CameraComponent1->SetStateHandler([this] { CameraStateChanged(); });
  FormCreate();
}

void TMainForm::CreateActions() {
  const auto action = [this](const QString& text, const QKeySequence& keys, auto slot) {
    auto* a = new QAction(text, this);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  actCopy_ = action(QStringLiteral("&Copy"), QKeySequence::Copy, [this] { CopyEntry(); });
  actOpenLink_ = action(QStringLiteral("&Open Link..."), QKeySequence(), [this] { OpenLink(); });
  actDelete_ = action(QStringLiteral("&Delete"), QKeySequence::Delete, [this] { DeleteEntry(); });
  actClear_ = action(QStringLiteral("C&lear"), QKeySequence(), [this] { lbBarcodes->clear(); });
  actSaveList_ = action(QStringLiteral("&Save List as CSV..."), QKeySequence::Save,
                        [this] { SaveList(); });
  actSaveList_->setShortcutContext(Qt::WindowShortcut);

  QMenu* file = menuBar_->addMenu(QStringLiteral("&File"));
  file->addAction(actSaveList_);
  QMenu* edit = menuBar_->addMenu(QStringLiteral("&Edit"));
  edit->addActions({actCopy_, actOpenLink_, actDelete_, actClear_});

  // The entry actions act where the list has the focus, and from its context menu.
  lbBarcodes->addActions({actCopy_, actOpenLink_, actDelete_, actClear_});
  lbBarcodes->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(lbBarcodes, &QListWidget::currentItemChanged, this, [this] { UpdateActions(); });
  connect(lbBarcodes->model(), &QAbstractItemModel::rowsInserted, this, [this] { UpdateActions(); });
  connect(lbBarcodes->model(), &QAbstractItemModel::rowsRemoved, this, [this] { UpdateActions(); });
  connect(lbBarcodes->model(), &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
  UpdateActions();
}

void TMainForm::UpdateActions() {
  const QListWidgetItem* current = lbBarcodes->currentItem();
  actCopy_->setEnabled(current != nullptr);
  actDelete_->setEnabled(current != nullptr);
  actOpenLink_->setEnabled(current != nullptr && WebLink(current->text()).has_value());
  actClear_->setEnabled(lbBarcodes->count() > 0);
  actSaveList_->setEnabled(lbBarcodes->count() > 0);
}

void TMainForm::CopyEntry() {
  if (const QListWidgetItem* current = lbBarcodes->currentItem())
    QGuiApplication::clipboard()->setText(current->text());
}

void TMainForm::OpenLink() {
  const QListWidgetItem* current = lbBarcodes->currentItem();
  if (current == nullptr) return;
  const std::optional<QUrl> url = WebLink(current->text());
  if (!url) return;
  // The address as the browser gets it: an encoded host shows a look-alike for what it is.
  const QString address = QString::fromLatin1(url->toEncoded());
  if (FDialogs->Confirm(this, QStringLiteral("Open this address in the web browser?\n\n") + address))
    FDialogs->OpenInBrowser(*url);
}

void TMainForm::DeleteEntry() { delete lbBarcodes->currentItem(); }

void TMainForm::SaveList() {
  const QString file = FDialogs->SaveFileName(this);
  if (file.isEmpty()) return;
  QSaveFile out(file);
  const bool saved = out.open(QIODevice::WriteOnly) && out.write(ListCsv(EntriesOf(*lbBarcodes))) >= 0 &&
                     out.commit();
  if (!saved)
    FDialogs->ShowMessage(this,
                          QStringLiteral("Cannot save the list to %1: %2").arg(file, out.errorString()));
}

TMainForm::~TMainForm() {
  // The list tells of its rows going as the widgets are torn down, after this form's part of
  // the object is gone.
  lbBarcodes->model()->disconnect(this);
  lbBarcodes->disconnect(this);
  FormDestroy();
}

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
}

void TMainForm::FormDestroy() {
  SetCameraActive(false);
  CameraComponent1->SetStateHandler({});
  resultGate_.Close();
  WaitForScans();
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
  frameRate_ = setting.frameRate;
  ShowCaptureSize(QSize(setting.width, setting.height));
  lbBarcodes->clear();
  imgCamera->ClearOutlines();
  SetCameraActive(true);
}

void TMainForm::ShowCaptureSize(QSize size) {
  labelSize_ = size;
  Label1->setText(QString::asprintf("%dx%d/%.0ffps", size.width(), size.height(), frameRate_));
}

void TMainForm::CameraComponent1SampleBufferReady() {
  frameGate_.RunAndWait([this] { GetImage(); });
}

void TMainForm::GetImage() {
  const QImage frame = CameraComponent1->NewestFrame();
  if (frame.isNull()) return;
  // A replay's images, or a camera that changes its setting, bring frames of another size.
  if (frame.size() != labelSize_) ShowCaptureSize(frame.size());
  const TPreviewCrop crop =
      PreviewCrop(frame.width(), frame.height(), imgCamera->width(), imgCamera->height());
  imgCamera->SetBitmap(frame.copy(0, crop.top, crop.width, crop.height), crop);
  if (shownImage_ != 0) imgCamera->ClearOutlines();
  shownImage_ = 0;
  ++framesShown_;
  if (FScanInProgress.exchange(true)) return;
  ++framesScanned_;
  StartScan({imgCamera->Bitmap().copy(), TScanKind::Camera, crop.top, 0});
}

void TMainForm::btnLoadTextClick() {
  const QString file = FDialogs->OpenFileName(this);
  if (file.isEmpty()) return;
  LoadTestFile(file, false);
}

bool TMainForm::LoadTestFile(const QString& file, bool dropped) {
  QImage image;
  try {
    image = LoadBitmap(file);
  } catch (const std::exception& e) {
    FDialogs->ShowMessage(this, QStringLiteral("Cannot load the test image %1: %2")
                                    .arg(file, QString::fromUtf8(e.what())));
    return false;
  }
  imgCamera->SetBitmap(std::move(image));
  imgCamera->ClearOutlines();
  shownImage_ = ++lastImage_;
  FScanInProgress = true;
  StartScan({imgCamera->Bitmap().copy(), TScanKind::Test, 0, shownImage_, dropped});
  return true;
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QStringList files = LocalFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  OpenFiles(files);
}

void TMainForm::OpenFiles(const QStringList& files) {
  droppedFiles_ << files;
  if (!droppedScanRunning_) LoadNextDroppedFile();
}

void TMainForm::LoadNextDroppedFile() {
  // One dropped image at a time: each is shown while it is scanned and its texts are listed
  // in the order the files came.
  droppedScanRunning_ = false;
  while (!droppedFiles_.isEmpty()) {
    if (LoadTestFile(droppedFiles_.takeFirst(), true)) {
      droppedScanRunning_ = true;
      return;
    }
  }
}

void TMainForm::StartScan(TScanJob job) {
  {
    std::lock_guard lock(tasksMutex_);
    ++runningTasks_;
  }
  scanPool_.start([this, job = std::move(job)] {
    ScanTask(job);
    // Notified under the lock: once the count reaches zero the window may be gone.
    std::lock_guard lock(tasksMutex_);
    --runningTasks_;
    tasksDone_.notify_all();
  });
}

void TMainForm::ScanTask(const TScanJob& job) {
  std::vector<TScannedSymbol> symbols;
  std::optional<QString> error;
  {
    std::lock_guard lock(scanMutex_);
    FScanInProgress = true;
    try {
      // Every symbol of a frame or test image, each outlined and listed.
      const ImageView view = ViewOf(job.bitmap);
      ReaderOptions options;
      const auto read = [&](const ImageView& image) {
        return scanCall_ ? scanCall_(image, options) : ReadBarcodes(image, options);
      };
      std::vector<Barcode> barcodes;
      if (job.kind == TScanKind::Camera) {
        // A live frame: the cheap searches, and first where the last frame's symbols were;
        // the whole frame when that place holds fewer of them now.
        options.setSpeed(ScanSpeed::Fast);
        const QRect place = nextPlace_.intersected(job.bitmap.rect());
        if (!place.isEmpty()) {
          barcodes = read(view.cropped(place.x(), place.y(), place.width(), place.height()));
          MoveIntoFrame(barcodes, place.topLeft());
        }
        if (barcodes.empty() || barcodes.size() < lastFound_) barcodes = read(view);
        nextPlace_ = NextPlace(barcodes, job.bitmap.size());
        lastFound_ = barcodes.size();
      } else {
        barcodes = read(view);
      }
      for (const Barcode& barcode : barcodes)
        symbols.push_back(ScannedSymbolOf(barcode, job.frameTop));
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    } catch (...) {
      error = QStringLiteral("The scan failed.");
    }
    FScanInProgress = false;
  }
  if (error) {
    resultGate_.RunAndWait([&] { FDialogs->ShowMessage(this, *error); });
  } else if (!symbols.empty()) {
    resultGate_.RunAndWait([&] { ShowResult(symbols, job); });
  }
  if (job.dropped)
    QMetaObject::invokeMethod(this, [this] { LoadNextDroppedFile(); }, Qt::QueuedConnection);
}

void TMainForm::ShowResult(const std::vector<TScannedSymbol>& symbols, const TScanJob& job) {
  if (job.image == shownImage_) {
    std::vector<TSymbolOutline> outlines;
    for (const TScannedSymbol& symbol : symbols) outlines.push_back(symbol.outline);
    imgCamera->SetOutlines(std::move(outlines), job.kind == TScanKind::Camera);
  }
  // The first symbol is the one a single-symbol scan gives: a camera text already listed
  // selects its entry. The frame's new texts go to the top in the order they were read, all
  // of them before the first message holds the rest up.
  QStringList inserted;
  for (size_t i = 0; i < symbols.size(); ++i)
    if (ListSymbol(symbols[i], job.kind, i == 0, static_cast<int>(inserted.size())))
      inserted << symbols[i].text;
  for (const QString& text : inserted) FDialogs->ShowMessage(this, QStringLiteral("SCANNED: ") + text);
}

bool TMainForm::ListSymbol(const TScannedSymbol& symbol, TScanKind kind, bool select, int row) {
  if (kind == TScanKind::Camera) {
    const QList<QListWidgetItem*> listed = lbBarcodes->findItems(symbol.text, Qt::MatchExactly);
    if (!listed.isEmpty()) {
      if (select) lbBarcodes->setCurrentItem(listed.first());
      return false;
    }
  }
  lbBarcodes->insertItem(
      row, NewEntryItem({symbol.text, symbol.symbology, symbol.details,
                         QDateTime::currentDateTime()}));
  return true;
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
