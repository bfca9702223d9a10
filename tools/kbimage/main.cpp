// kbimage: draws the keyboard picture's images from its coordinate file.
//   kbimage <keyboard.xml> <output folder> [--size WIDTHxHEIGHT] [--scale N]
#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

#include "KeyboardArt.h"
#include "PngWriter.h"
#include "config/CoordinateFile.h"

int main(int argc, char** argv) {
    // The offscreen platform lets the tool run without a display; a platform the caller already
    // chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QSize size(980, 340);
    int scale = 2;
    QStringList files;
    // Options may come anywhere; a trailing --size or --scale without a value falls through as a
    // file name, and the count check below rejects it.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--size") && i + 1 < args.size()) {
            const QStringList wh = args[++i].split(u'x');
            // For example "1960x680" gives 1960 by 680; a non-numeric part gives 0, caught by
            // isEmpty below, and a string without exactly one x keeps the default.
            if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (args[i] == QLatin1String("--scale") && i + 1 < args.size()) {
            // A non-numeric value gives 0, which the range check rejects.
            scale = args[++i].toInt();
        } else {
            files << args[i];
        }
    }
    // Usage errors exit with 2, failures while working with 1.
    if (files.size() != 2 || size.isEmpty() || scale < 1 || scale > 4) {
        std::fprintf(
            stderr,
            "usage: kbimage <keyboard.xml> <output folder> [--size WIDTHxHEIGHT] [--scale 1..4]\n");
        return 2;
    }
    std::vector<CoordKey> keys = CoordinateFile::Load(files[0].toStdString());
    if (keys.empty()) {
        std::fprintf(stderr, "kbimage: no keys in %s\n", qPrintable(files[0]));
        return 1;
    }
    if (!QDir().mkpath(files[1])) {
        std::fprintf(stderr, "kbimage: cannot create %s\n", qPrintable(files[1]));
        return 1;
    }
    const KeyboardArt art(std::move(keys), size, scale);
    // One PNG per layer in kLayers order; the first failed write stops the run, leaving earlier
    // files in place.
    for (KeyboardArt::Layer layer : KeyboardArt::kLayers) {
        const QString path =
            QDir(files[1]).filePath(QString::fromLatin1(KeyboardArt::FileName(layer)));
        if (!WriteUnfilteredPng(art.Render(layer), path)) {
            std::fprintf(stderr, "kbimage: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
