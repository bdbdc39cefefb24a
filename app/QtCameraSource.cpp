/*
 * Feeds frames from a QtMultimedia capture session to a handler and keeps the newest one for
 * NewestFrame. The sink's callback stores each frame under frameMutex_, then calls the handler
 * under handlerMutex_ if delivering_ is set. SetActive sets that flag before starting the camera
 * and clears it before stopping, and taking the same mutex is what makes a stop wait for a running
 * handler. The device, format and focus choices are recorded by the setters and turned into a
 * camera and its format by SetActive(true).
 */
#include "QtCameraSource.h"

#include <tuple>

#include <QMediaDevices>

namespace quillon::app {
namespace {

// Medium quality keeps preview frames at HD size at most; high takes what the camera offers.
constexpr int kMediumPixels = 1280 * 720;

}  // namespace

TQtCameraSource::TQtCameraSource() {
  session_.setVideoSink(&sink_);
  // Direct: the frame arrives on the delivering thread and the handler runs there.
  QObject::connect(&sink_, &QVideoSink::videoFrameChanged, &sink_,
                   [this](const QVideoFrame& frame) {
                     {
                       // This lock is released before the handler runs, so the handler can call
                       // NewestFrame without deadlock and gets this frame or a newer one.
                       std::lock_guard lock(frameMutex_);
                       newest_ = frame;
                     }
                     std::lock_guard lock(handlerMutex_);
                     // The handler runs with handlerMutex_ held, so it must not call SetActive or
                     // SetFrameHandler, which lock the same non-recursive mutex.
                     if (delivering_ && onFrame_) onFrame_();
                   },
                   Qt::DirectConnection);
}

TQtCameraSource::~TQtCameraSource() {
  SetActive(false);
  // camera_ and sink_ are declared after session_ and so are destroyed before it; the session lets
  // go of both first.
  session_.setCamera(nullptr);
  session_.setVideoSink(nullptr);
}

void TQtCameraSource::SetFrameHandler(TFrameHandler handler) {
  std::lock_guard lock(handlerMutex_);
  onFrame_ = std::move(handler);
}

void TQtCameraSource::SelectBackCamera() {
  // The default device stays chosen when no camera reports a back position.
  device_ = QMediaDevices::defaultVideoInput();
  for (const QCameraDevice& device : QMediaDevices::videoInputs())
    if (device.position() == QCameraDevice::BackFace) {
      device_ = device;
      break;
    }
}

QCameraFormat TQtCameraSource::ChosenFormat() const {
  const auto pixels = [](const QCameraFormat& f) {
    return double(f.resolution().width()) * f.resolution().height();
  };
  // Tuples compare their first element first and use the second for ties: 1920 x 1080 at 30 beats
  // 1280 x 720 at 60 with resolution priority, and loses without it.
  const auto rank = [&](const QCameraFormat& f) {
    return resolutionFirst_ ? std::tuple(pixels(f), double(f.maxFrameRate()))
                            : std::tuple(double(f.maxFrameRate()), pixels(f));
  };
  QList<QCameraFormat> formats = device_.videoFormats();
  if (quality_ == TCaptureQuality::Medium) {
    QList<QCameraFormat> small;
    for (const QCameraFormat& f : formats)
      if (pixels(f) <= kMediumPixels) small << f;
    // If every format is above the limit, the full list stays in use rather than leaving nothing
    // to choose.
    if (!small.isEmpty()) formats = small;
  }
  QCameraFormat best;
  for (const QCameraFormat& format : formats)
    if (best.isNull() || rank(format) > rank(best)) best = format;
  return best;
}

TCaptureSetting TQtCameraSource::CaptureSetting() const {
  const QCameraFormat format = ChosenFormat();
  if (format.isNull()) return {};
  return TCaptureSetting{format.resolution().width(), format.resolution().height(),
                         format.maxFrameRate()};
}

void TQtCameraSource::CreateCamera() {
  camera_ = std::make_unique<QCamera>(device_);
  if (const QCameraFormat format = ChosenFormat(); !format.isNull())
    camera_->setCameraFormat(format);
  if (continuousFocus_ && camera_->isFocusModeSupported(QCamera::FocusModeAuto))
    camera_->setFocusMode(QCamera::FocusModeAuto);  // continuous in QtMultimedia
  QObject::connect(camera_.get(), &QCamera::errorOccurred, camera_.get(),
                   [this](QCamera::Error, const QString& message) {
                     // The camera is of no more use; the owner stops it through SetActive.
                     failed_ = true;
                     lastError_ = message;
                     if (onState_) onState_();
                   });
  QObject::connect(camera_.get(), &QCamera::activeChanged, camera_.get(), [this](bool active) {
    // Only a change to inactive is reported, which includes one caused by SetActive(false).
    if (!active && onState_) onState_();
  });
  session_.setCamera(camera_.get());
}

void TQtCameraSource::SetActive(bool value) {
  if (!value) {
    {
      std::lock_guard lock(handlerMutex_);  // waits for a running handler call
      delivering_ = false;
    }
    if (camera_) camera_->stop();
    return;
  }
  lastError_.clear();
  failed_ = false;
  if (QMediaDevices::videoInputs().isEmpty()) {
    lastError_ = QStringLiteral("No camera was found on this computer.");
    return;
  }
  if (device_.isNull()) device_ = QMediaDevices::defaultVideoInput();
  if (!camera_ || camera_->cameraDevice() != device_) CreateCamera();
  // A camera kept from an earlier start needs its format set again, since the quality or priority
  // may have changed in between.
  if (const QCameraFormat format = ChosenFormat(); !format.isNull())
    camera_->setCameraFormat(format);
  {
    std::lock_guard lock(handlerMutex_);
    // Set before start(), so that frames arriving while it is still running reach the handler.
    delivering_ = true;
  }
  camera_->start();
  if (!Active()) {
    // A message the error handler stored during start() is kept; next comes the camera's own error
    // text, then a general one naming the device.
    if (lastError_.isEmpty())
      lastError_ = camera_->errorString().isEmpty()
                       ? QStringLiteral("The camera %1 did not start.").arg(device_.description())
                       : camera_->errorString();
    std::lock_guard lock(handlerMutex_);
    delivering_ = false;
  }
}

bool TQtCameraSource::Active() const { return camera_ && camera_->isActive() && !failed_; }

QImage TQtCameraSource::NewestFrame() const {
  QVideoFrame frame;
  {
    std::lock_guard lock(frameMutex_);
    // Copying a QVideoFrame just shares its data, so the lock is brief; the slow conversion
    // happens outside it and does not hold up the delivering thread.
    frame = newest_;
  }
  if (!frame.isValid()) return {};
  return frame.toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace quillon::app
