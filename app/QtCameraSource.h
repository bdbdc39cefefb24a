#pragma once

#include <memory>
#include <mutex>

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QVideoFrame>
#include <QVideoSink>

#include "CameraSource.h"

namespace quillon::app {

// A live camera through QtMultimedia. Frames come from the video sink on the thread that
// delivers them (the backend's, or the main thread on some platforms).
class TQtCameraSource : public ICameraSource {
 public:
  TQtCameraSource();
  ~TQtCameraSource() override;

  void SetFrameHandler(TFrameHandler handler) override;
  void SetStateHandler(TStateHandler handler) override { onState_ = std::move(handler); }

  void SetActive(bool value) override;
  bool Active() const override;
  QString LastError() const override { return lastError_; }

  void SelectBackCamera() override;
  void SetContinuousAutoFocus() override { continuousFocus_ = true; }
  void SetResolutionPriority() override { resolutionFirst_ = true; }
  void SetQuality(TCaptureQuality quality) override { quality_ = quality; }
  TCaptureSetting CaptureSetting() const override;

  QImage NewestFrame() const override;

 private:
  // The format the next start asks for: within the quality's size limit, the largest frame
  // (or, without resolution priority, the highest rate) wins.
  QCameraFormat ChosenFormat() const;
  void CreateCamera();

  QCameraDevice device_;
  bool continuousFocus_ = false;
  bool resolutionFirst_ = false;
  TCaptureQuality quality_ = TCaptureQuality::High;
  QString lastError_;
  bool failed_ = false;  // an error since the last start: the camera counts as stopped
  TFrameHandler onFrame_;
  TStateHandler onState_;

  QMediaCaptureSession session_;
  QVideoSink sink_;
  std::unique_ptr<QCamera> camera_;

  mutable std::mutex frameMutex_;
  QVideoFrame newest_;
  std::mutex handlerMutex_;  // held while the frame handler runs; SetActive(false) waits on it
  bool delivering_ = false;  // guarded by handlerMutex_
};

}  // namespace quillon::app
