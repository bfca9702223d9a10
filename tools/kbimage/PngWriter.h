#pragma once
#include <QFile>
#include <QImage>
#include <QString>

// Writes an image as an 8-bit RGBA PNG with its resolution (pHYs) and without row filters.
//
// Qt's writer lets libpng choose a filter per row, mostly Paeth, which makes the picture's
// first decode at start-up about 2.5 times slower; unfiltered rows at the highest compression
// level are smaller as well, since these images are large areas of flat colour.
bool WriteUnfilteredPng(const QImage& image, const QString& path);
