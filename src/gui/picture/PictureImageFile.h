#pragma once
#include <QImage>
#include <QString>

// Reads the keyboard picture's image files: with their scale (2x artwork says so in an "@2x"
// style name or by a stored resolution of 192 dpi) and already in the format the painter draws
// from, so that the conversion happens where the decode does rather than at the first paint.
class PictureImageFile {
public:
    // A null image when the file cannot be read.
    static QImage Load(const QString& path);
    // Whether Load would read the file, from its header alone.
    static bool CanLoad(const QString& path);
};
