#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <QStringList>

#include "CameraSource.h"

namespace quillon::app {

// Replays image files as camera frames, looped, at a set frame rate on a thread of its own:
// the window's camera on machines without one. Paths are files or folders (a folder gives its
// image files in name order, told by their content). Each start finds the files again; the
// replay thread decodes each file once (through quillon::ImageFile), when it first comes up,
// and skips files that turn out unreadable.
class TReplaySource : public ICameraSource {
 public:
  // REQUIRES: frameRate > 0.
  TReplaySource(QStringList paths, double frameRate);
  ~TReplaySource() override;
  TReplaySource(const TReplaySource&) = delete;
  TReplaySource& operator=(const TReplaySource&) = delete;

  void SetFrameHandler(TFrameHandler handler) override { onFrame_ = std::move(handler); }
  void SetStateHandler(TStateHandler) override {}  // a replay never stops by itself

  void SetActive(bool value) override;
  bool Active() const override { return thread_.joinable(); }
  QString LastError() const override { return lastError_; }

  void SelectBackCamera() override {}
  void SetContinuousAutoFocus() override {}
  void SetResolutionPriority() override {}
  void SetQuality(TCaptureQuality) override {}
  // The size of the first image and the replay rate.
  TCaptureSetting CaptureSetting() const override;

  QImage NewestFrame() const override;

  // Frames handed to the handler since the last start.
  long FramesAnnounced() const;

 private:
  // The files that look like images; the first refused file given by name, with its reason,
  // goes to firstError when that is given and still empty.
  QStringList ImageFiles(QString* firstError) const;
  // Collects the files that look readable; false with lastError_ set when there is none.
  bool FindFrames();
  void Run();

  const QStringList paths_;
  const double frameRate_;
  TFrameHandler onFrame_;
  QString lastError_;
  QStringList files_;  // set at start, while no replay thread runs

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  QImage newest_;
  long announced_ = 0;
  std::thread thread_;
};

}  // namespace quillon::app
