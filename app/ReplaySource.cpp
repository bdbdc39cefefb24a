#include "ReplaySource.h"

#include <chrono>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace quillon::app {

TReplaySource::TReplaySource(QStringList paths, double frameRate)
    : paths_(std::move(paths)), frameRate_(frameRate) {}

TReplaySource::~TReplaySource() { SetActive(false); }

QStringList TReplaySource::ImageFiles() const {
  QStringList nameFilters;
  for (const QByteArray& suffix : QImageReader::supportedImageFormats())
    nameFilters << QStringLiteral("*.") + QString::fromLatin1(suffix);
  QStringList files;
  for (const QString& path : paths_) {
    if (!QFileInfo(path).isDir()) {
      files << path;
      continue;
    }
    const QDir dir(path);
    for (const QString& name : dir.entryList(nameFilters, QDir::Files, QDir::Name))
      files << dir.filePath(name);
  }
  return files;
}

bool TReplaySource::LoadFrames() {
  frames_.clear();
  QString firstError;
  for (const QString& file : ImageFiles()) {
    QImageReader reader(file);
    QImage image = reader.read();
    if (image.isNull()) {
      if (firstError.isEmpty()) firstError = file + QStringLiteral(": ") + reader.errorString();
      continue;
    }
    frames_.push_back(image.convertToFormat(QImage::Format_RGB32));
  }
  if (!frames_.empty()) return true;
  lastError_ = firstError.isEmpty()
                   ? QStringLiteral("No image files to replay in ") + paths_.join(QStringLiteral(", "))
                   : QStringLiteral("No image to replay could be read (") + firstError + ')';
  return false;
}

void TReplaySource::SetActive(bool value) {
  if (value == Active()) return;
  if (!value) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    return;
  }
  lastError_.clear();
  if (!LoadFrames()) return;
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
  auto due = Clock::now();
  for (size_t i = 0;; i = (i + 1) % frames_.size()) {
    {
      std::unique_lock lock(mutex_);
      if (wake_.wait_until(lock, due, [this] { return stopping_; })) return;
      newest_ = frames_[i];
      ++announced_;
    }
    if (onFrame_) onFrame_();
    due += period;
    // A replay that fell behind (a slow handler) drops the frames it missed instead of bursting.
    const auto now = Clock::now();
    if (due < now) due = now;
  }
}

TCaptureSetting TReplaySource::CaptureSetting() const {
  QSize size;
  if (!frames_.empty()) {
    size = frames_.front().size();
  } else {
    for (const QString& file : ImageFiles()) {
      size = QImageReader(file).size();
      if (size.isValid()) break;
    }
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
