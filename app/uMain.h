#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <QImage>
#include <QStringList>
#include <QThreadPool>
#include <QWidget>

#include "CameraSource.h"
#include "ImageView.h"
#include "MainThreadCall.h"
#include "ScannedSymbol.h"
#include "UserDialogs.h"
#include "quillon/ReadBarcodes.h"

class QAction;
class QLabel;
class QListWidget;
class QMenuBar;
class QPushButton;
class QToolBar;

namespace quillon::app {

// What reaches the window from the platform's application events.
enum class TApplicationEvent { EnteredBackground, WillTerminate, Other };

// The reader window: a camera preview or a test image, with the outlines of the symbols last
// read drawn over it, above the list of decoded texts, newest first, each with its
// symbology. The list's entries can be copied, opened (web addresses, after asking),
// deleted, cleared and saved as CSV; image files dropped on the window are loaded as test
// images. Frames come from the camera's thread and are shown on the main thread; scans run
// on the window's thread pool, one at a time, through quillon::ReadBarcodes: a frame that
// comes while one runs is shown but not scanned. Camera frames are scanned at the fast speed,
// first where the last frame's symbols lay.
class TMainForm : public QWidget {
  Q_OBJECT

 public:
  // The window owns both; neither may be null.
  TMainForm(std::unique_ptr<ICameraSource> camera, std::unique_ptr<IUserDialogs> dialogs,
            QWidget* parent = nullptr);
  // Stops the camera and waits for running scans.
  ~TMainForm() override;

  // Sets the camera's state, reads it back and names the button after it ("Stop" while
  // active); a start that fails tells the user why.
  void SetCameraActive(bool Value);
  // Entering the background and termination stop the camera; other events change nothing.
  void AppEventHandler(TApplicationEvent event);

  // Loads image files as test images one after the other, as files dropped on the window are.
  void OpenFiles(const QStringList& files);

  // Shows the camera's newest frame and starts a scan when none is running. Main thread.
  void GetImage();

  ICameraSource& Camera() const { return *CameraComponent1; }
  QPushButton* CameraButton() const { return btnCamera; }
  QPushButton* LoadTestButton() const { return btnLoadText; }
  QLabel* CaptureLabel() const { return Label1; }
  QListWidget* Barcodes() const { return lbBarcodes; }
  const QImage& Preview() const { return imgCamera->Bitmap(); }
  TImageView* PreviewView() const { return imgCamera; }
  QMenuBar* MenuBar() const { return menuBar_; }
  // Act on the current entry (Copy, Open Link, Delete) or on the whole list; each is
  // enabled only when it has something to act on.
  QAction* CopyAction() const { return actCopy_; }
  QAction* OpenLinkAction() const { return actOpenLink_; }
  QAction* DeleteAction() const { return actDelete_; }
  QAction* ClearAction() const { return actClear_; }
  QAction* SaveListAction() const { return actSaveList_; }

  // Frames shown, and frames handed to a scan, since the window was created.
  long FramesShown() const { return framesShown_; }
  long FramesScanned() const { return framesScanned_; }
  // Scan tasks (camera and test) that have not yet finished, outcome shown included.
  int RunningScans();

  // Replaces the call of ReadBarcodes, for tests that need a scan to fail or stall.
  // REQUIRES: no scan is running.
  using TScanCall = std::function<std::vector<Barcode>(const ImageView&, const ReaderOptions&)>;
  void SetScanCallForTesting(TScanCall call) { scanCall_ = std::move(call); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void WaitForScans();
  void FormCreate();
  void FormDestroy();
  void btnCameraClick();
  void btnLoadTextClick();
  void CameraComponent1SampleBufferReady();  // camera thread
  void CameraStateChanged();
  void CreateActions();
  void UpdateActions();

  void CopyEntry();
  void OpenLink();
  void DeleteEntry();
  void SaveList();

  // Loads file as a test image and starts its scan; a file that is no image is reported.
  // After a dropped file's scan, the next dropped file follows.
  bool LoadTestFile(const QString& file, bool dropped);
  void LoadNextDroppedFile();

  enum class TScanKind { Camera, Test };
  // What a scan task works on: bitmap (a copy the task owns), the frame row its top row is,
  // and the image it shows (0 for the camera's frames, a serial for each test image).
  struct TScanJob {
    QImage bitmap;
    TScanKind kind;
    int frameTop = 0;
    quint64 image = 0;
    bool dropped = false;
  };
  // Starts a pool task that scans the job's bitmap and shows its outcome.
  void StartScan(TScanJob job);
  void ScanTask(const TScanJob& job);  // pool thread
  void ShowResult(const std::vector<TScannedSymbol>& symbols, const TScanJob& job);  // main thread
  // Inserts a text at row; a camera text already listed is not inserted again, and its
  // entry is selected when select is set. True when inserted.
  bool ListSymbol(const TScannedSymbol& symbol, TScanKind kind, bool select, int row);

  std::atomic<bool> FScanInProgress{false};
  std::mutex scanMutex_;  // one scan at a time, so frames never queue up: a test scan waits here
  TScanCall scanCall_;
  // Where the last camera frame's symbols lay (SymbolPlace.h), and how many it held; kept by
  // the scans, under scanMutex_.
  QRect nextPlace_;
  size_t lastFound_ = 0;

  std::unique_ptr<ICameraSource> CameraComponent1;
  std::unique_ptr<IUserDialogs> FDialogs;  // the file-open dialog and the message box
  TMainThreadGate frameGate_{this};
  bool cameraWanted_ = false;  // the camera runs at the user's wish, so a stop of its own is news
  TMainThreadGate resultGate_{this};

  // Scans get a pool of their own: Qt's global pool also serves the main thread's image
  // scaling and conversion, which waits for it, so a scan there could stall the main thread or,
  // with the pool full of tasks waiting for the main thread, deadlock it.
  QThreadPool scanPool_;
  std::mutex tasksMutex_;
  std::condition_variable tasksDone_;
  int runningTasks_ = 0;

  // The capture label names the size of the frames shown, so a new size renews it.
  void ShowCaptureSize(QSize size);
  QSize labelSize_;
  double frameRate_ = 0;

  long framesShown_ = 0;
  long framesScanned_ = 0;

  quint64 shownImage_ = 0;  // what the preview shows: 0 for camera frames, else a test image
  quint64 lastImage_ = 0;
  QStringList droppedFiles_;  // waiting for the test scan before them
  bool droppedScanRunning_ = false;

  QMenuBar* menuBar_ = nullptr;
  QAction* actCopy_ = nullptr;
  QAction* actOpenLink_ = nullptr;
  QAction* actDelete_ = nullptr;
  QAction* actClear_ = nullptr;
  QAction* actSaveList_ = nullptr;

  QWidget* Layout2 = nullptr;
  QToolBar* ToolBar3 = nullptr;
  QPushButton* btnCamera = nullptr;
  QPushButton* btnLoadText = nullptr;
  QLabel* Label1 = nullptr;
  TImageView* imgCamera = nullptr;
  QListWidget* lbBarcodes = nullptr;
};

}  // namespace quillon::app
