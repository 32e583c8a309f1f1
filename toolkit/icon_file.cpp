/*
 * Collects every image the decoder finds in the file, such as the sizes of one .ico, into a single
 * QIcon.
 */
#include "toolkit/icon_file.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <stdexcept>

namespace toolkit {

QIcon iconFromFile(const QString& path) {
    if (!QFileInfo::exists(path))
        throw std::runtime_error(QStringLiteral("icon %1 does not exist").arg(path).toStdString());
    // The suffix alone picks the decoder: "A.PNG" gives "png", and with detection off a wrongly
    // named file fails instead of being probed.
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QIcon icon;
    QImage image;
    while (reader.read(&image)) {
        icon.addPixmap(QPixmap::fromImage(image));
        if (!reader.jumpToNextImage()) break;
    }
    // Reached with no pixmap added when the first read fails.
    if (icon.isNull())
        throw std::runtime_error(QStringLiteral("icon %1 cannot be read: %2")
                                     .arg(path, reader.errorString())
                                     .toStdString());
    return icon;
}

}  // namespace toolkit
