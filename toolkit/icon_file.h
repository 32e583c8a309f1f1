#pragma once

// Icons read from image files (or resources) with the decoder that the file's
// suffix names. QIcon(path) first offers the file to every image plug-in,
// loading each of them into the process: 3 shared libraries and 2 million
// instructions at start for a PNG that Qt reads by itself.

#include <QIcon>
#include <QString>

namespace toolkit {

// Every image in the file; throws std::runtime_error when it cannot be read.
QIcon iconFromFile(const QString& path);

}  // namespace toolkit
