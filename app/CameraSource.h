#pragma once

#include <functional>

#include <QImage>
#include <QString>

namespace quillon::app {

// The capture setting a camera uses: frame size in pixels and frames per second.
struct TCaptureSetting {
  int width = 0;
  int height = 0;
  double frameRate = 0;
};

enum class TCaptureQuality { High, Medium };

// A source of camera frames as the window sees it: a live camera or a replay of image files.
// Every call is made on the main thread. The source calls the frame handler on its own thread
// for each frame. SetActive(false) returns only once no handler call is running, so a handler
// that waits for the main thread must be released before SetActive(false) is called.
class ICameraSource {
 public:
  using TFrameHandler = std::function<void()>;
  using TStateHandler = std::function<void()>;

  virtual ~ICameraSource() = default;

  // Called on the source's thread for every frame; set before the first SetActive(true).
  virtual void SetFrameHandler(TFrameHandler handler) = 0;
  // Called on the main thread when the source's state changes of its own accord (a camera
  // error), and possibly after SetActive too.
  virtual void SetStateHandler(TStateHandler handler) = 0;

  virtual void SetActive(bool value) = 0;
  virtual bool Active() const = 0;
  // Why the last SetActive(true) left the source inactive; empty after a successful start.
  virtual QString LastError() const = 0;

  // Settings take effect at the next start.
  virtual void SelectBackCamera() = 0;
  virtual void SetContinuousAutoFocus() = 0;
  virtual void SetResolutionPriority() = 0;
  virtual void SetQuality(TCaptureQuality quality) = 0;
  // The setting the next (or current) run uses; zeros when it cannot be known.
  virtual TCaptureSetting CaptureSetting() const = 0;

  // A copy of the newest frame, 32-bit RGB; null before the first frame. Any thread.
  virtual QImage NewestFrame() const = 0;
};

}  // namespace quillon::app
