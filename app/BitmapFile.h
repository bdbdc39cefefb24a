#pragma once

#include <QImage>
#include <QString>

namespace quillon::app {

// An image file as the window shows and scans it: decoded by quillon::ImageFile as
// quillon-scan decodes it (JPEG turned as its EXIF orientation says, transparency over white),
// as an opaque Format_RGB32 bitmap. Raises std::runtime_error with a reason fit for the user.
QImage LoadBitmap(const QString& path);

// Why path is no image file the window reads: it cannot be opened, or it starts as no image
// format does; empty when it looks like one (decoding it may still fail).
QString NotAnImageFile(const QString& path);

}  // namespace quillon::app
