/*
 * Decodes an image file into an opaque bitmap that owns its pixels, and separately checks a file's
 * first bytes to tell whether decoding is worth trying.
 */
#include "BitmapFile.h"

#include <array>

#include <QFile>

#include "quillon/ImageFile.h"

namespace quillon::app {

QImage LoadBitmap(const QString& path) {
  const ImageFile file = ImageFile::Load(QFile::encodeName(path).toStdString());
  // rgba only borrows the pixels held by file, with rows of width * 4 bytes and no padding.
  const QImage rgba(file.pixels(), file.width(), file.height(), file.width() * 4,
                    QImage::Format_RGBA8888);
  return rgba.convertToFormat(QImage::Format_RGB32);  // a copy: the file's pixels may go
}

QString NotAnImageFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString();
  std::array<char, ImageFile::kSignatureBytes> head{};
  const qint64 size = file.read(head.data(), static_cast<qint64>(head.size()));
  if (size < 0) return file.errorString();
  // A short file yields fewer bytes than head holds, so the count actually read is passed on.
  if (ImageFile::HasImageSignature(reinterpret_cast<const uint8_t*>(head.data()),
                                   static_cast<size_t>(size)))
    return {};
  return QStringLiteral("not a readable image (unknown format)");
}

}  // namespace quillon::app
