#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include "CameraSource.h"
#include "MainThreadCall.h"
#include "UserDialogs.h"
#include "scan/ScanManager.h"

class QLabel;
class QListWidget;
class QPushButton;
class QToolBar;

namespace quillon::app {

// Shows the bitmap it holds scaled to fit, centred, keeping its shape.
class TImageView : public QWidget {
 public:
  explicit TImageView(QWidget* parent = nullptr) : QWidget(parent) {}
  const QImage& Bitmap() const { return bitmap_; }
  void SetBitmap(QImage bitmap);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage bitmap_;
};

// What reaches the window from the platform's application events.
enum class TApplicationEvent { EnteredBackground, WillTerminate, Other };

// The reader window: a camera preview or a test image above the list of decoded texts, newest
// first. Frames come from the camera's thread and are shown on the main thread; scans run on
// the window's thread pool, one at a time on the window's scan manager.
class TMainForm : public QWidget {
  Q_OBJECT

 public:
  // The window owns both; neither may be null.
  TMainForm(std::unique_ptr<ICameraSource> camera, std::unique_ptr<IUserDialogs> dialogs,
            QWidget* parent = nullptr);
  // Stops the camera and waits for running scans before the scan manager goes.
  ~TMainForm() override;

  // Sets the camera's state, reads it back and names the button after it ("Stop" while
  // active); a start that fails tells the user why.
  void SetCameraActive(bool Value);
  // Entering the background and termination stop the camera; other events change nothing.
  void AppEventHandler(TApplicationEvent event);

  // Shows the camera's newest frame and starts a scan when none is running. Main thread.
  void GetImage();

  ICameraSource& Camera() const { return *CameraComponent1; }
  QPushButton* CameraButton() const { return btnCamera; }
  QPushButton* LoadTestButton() const { return btnLoadText; }
  QLabel* CaptureLabel() const { return Label1; }
  QListWidget* Barcodes() const { return lbBarcodes; }
  const QImage& Preview() const { return imgCamera->Bitmap(); }
  TImageView* PreviewView() const { return imgCamera; }

  // Frames shown, and frames handed to a scan, since the window was created.
  long FramesShown() const { return framesShown_; }
  long FramesScanned() const { return framesScanned_; }
  // Scan tasks (camera and test) that have not yet finished, outcome shown included.
  int RunningScans();

  // Replaces the call into the scan manager, for tests that need a scan to fail or stall.
  // REQUIRES: no scan is running.
  using TScanCall =
      std::function<std::unique_ptr<TReadResult>(TScanManager&, const TBitmapView&)>;
  void SetScanCallForTesting(TScanCall call) { scanCall_ = std::move(call); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void WaitForScans();
  void FormCreate();
  void FormDestroy();
  void btnCameraClick();
  void btnLoadTextClick();
  void CameraComponent1SampleBufferReady();  // camera thread
  void CameraStateChanged();

  enum class TScanKind { Camera, Test };
  // Starts a pool task that scans bitmap (a copy the task owns) and shows its outcome.
  void StartScan(QImage bitmap, TScanKind kind);
  void ScanTask(const QImage& bitmap, TScanKind kind);  // pool thread
  void ShowResult(const QString& text, TScanKind kind);  // main thread

  std::unique_ptr<TScanManager> FScanManager;
  std::atomic<bool> FScanInProgress{false};
  std::mutex scanMutex_;  // the manager serves one scan at a time: a test scan waits here
  TScanCall scanCall_;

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

  long framesShown_ = 0;
  long framesScanned_ = 0;

  QWidget* Layout2 = nullptr;
  QToolBar* ToolBar3 = nullptr;
  QPushButton* btnCamera = nullptr;
  QPushButton* btnLoadText = nullptr;
  QLabel* Label1 = nullptr;
  TImageView* imgCamera = nullptr;
  QListWidget* lbBarcodes = nullptr;
};

}  // namespace quillon::app
