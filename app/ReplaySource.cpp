/*
 * Plays image files in a loop as if a camera delivered them. SetActive(true) collects the files on
 * the calling thread, resets the shared state and starts Run, which decodes, paces and announces
 * the frames; SetActive(false) sets stopping_, wakes the thread and joins it. The mutex guards
 * stopping_, newest_ and announced_. The replay thread reads files_ and onFrame_ without it, so
 * neither may change during a run.
 */
#include "ReplaySource.h"

#include <chrono>
#include <stdexcept>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include "BitmapFile.h"

namespace quillon::app {

TReplaySource::TReplaySource(QStringList paths, double frameRate)
    : paths_(std::move(paths)), frameRate_(frameRate) {}

TReplaySource::~TReplaySource() { SetActive(false); }

QStringList TReplaySource::ImageFiles(QString* firstError) const {
  QStringList files;
  for (const QString& path : paths_) {
    if (!QFileInfo(path).isDir()) {
      const QString problem = NotAnImageFile(path);
      if (problem.isEmpty())
        files << path;
      else if (firstError != nullptr && firstError->isEmpty())
        *firstError = path + QStringLiteral(": ") + problem;
      continue;
    }
    // A folder's files are told by their content, whatever their names.
    const QDir dir(path);
    // Files in a folder that are not images are passed over silently; firstError comes from
    // directly given paths.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
      if (NotAnImageFile(dir.filePath(name)).isEmpty()) files << dir.filePath(name);
  }
  return files;
}

bool TReplaySource::FindFrames() {
  QString firstError;
  files_ = ImageFiles(&firstError);
  if (!files_.isEmpty()) return true;
  if (firstError.isEmpty())
    lastError_ = QStringLiteral("No image files to replay in ") + paths_.join(QStringLiteral(", "));
  else
    lastError_ = QStringLiteral("No image to replay could be read (") + firstError + ')';
  return false;
}

void TReplaySource::SetActive(bool value) {
  // Active() tells whether the thread is joinable, so a repeated call ends here and each started
  // thread is joined once.
  if (value == Active()) return;
  if (!value) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    // Waits for a decode or handler call in progress. The handler must not stop the source itself,
    // as it runs on the thread being joined.
    thread_.join();
    return;
  }
  lastError_.clear();
  if (!FindFrames()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
    announced_ = 0;
  }
  thread_ = std::thread([this] { Run(); });
}

void TReplaySource::Run() {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / frameRate_));
  // Decoded here on first use, so that a long list does not hold up the main thread.
  std::vector<QImage> frames(files_.size());
  std::vector<bool> unreadable(files_.size(), false);
  size_t readable = files_.size();
  auto due = Clock::now();
  // FindFrames has made sure of at least one file, so the modulo never divides by zero.
  for (size_t i = 0;; i = (i + 1) % frames.size()) {
    if (frames[i].isNull() && !unreadable[i]) {
      try {
        frames[i] = LoadBitmap(files_[static_cast<qsizetype>(i)]);
      } catch (const std::exception&) {
        frames[i] = QImage();
      }
      if (frames[i].isNull()) {
        // Remembered so that a bad file is not decoded again on every round.
        unreadable[i] = true;
        --readable;
      }
    }
    std::unique_lock lock(mutex_);
    if (readable == 0) {
      // With nothing left to show, the thread sleeps until it is stopped instead of spinning over
      // skipped files; the source still counts as active.
      wake_.wait(lock, [this] { return stopping_; });
      return;
    }
    if (unreadable[i]) continue;
    // True means a stop was asked for; reaching the due time gives false and the frame goes out.
    if (wake_.wait_until(lock, due, [this] { return stopping_; })) return;
    newest_ = frames[i];
    ++announced_;
    // Released first because the handler may call NewestFrame, which takes the same mutex.
    lock.unlock();
    if (onFrame_) onFrame_();
    due += period;
    // A replay that fell behind (a slow handler) drops the frames it missed instead of bursting.
    const auto now = Clock::now();
    // With a 40 ms period and a handler taking 100 ms, due would lie 60 ms in the past; the next
    // frame goes out at once instead.
    if (due < now) due = now;
  }
}

TCaptureSetting TReplaySource::CaptureSetting() const {
  // While stopped, the paths are searched afresh, because files_ is empty or left from an earlier
  // run.
  QSize size;
  // The size the header tells where Qt reads the format, else the decoded first image's.
  for (const QString& file : Active() ? files_ : ImageFiles(nullptr)) {
    size = QImageReader(file).size();
    if (!size.isValid()) {
      try {
        size = LoadBitmap(file).size();
      } catch (const std::exception&) {
        continue;
      }
    }
    if (size.isValid()) break;
  }
  return TCaptureSetting{size.isValid() ? size.width() : 0, size.isValid() ? size.height() : 0,
                         frameRate_};
}

QImage TReplaySource::NewestFrame() const {
  std::lock_guard lock(mutex_);
  return newest_;
}

long TReplaySource::FramesAnnounced() const {
  std::lock_guard lock(mutex_);
  return announced_;
}

}  // namespace quillon::app
