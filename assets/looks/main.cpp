// SPDX-License-Identifier: MIT
// Writes every look bitmap as <RESOURCE_NAME>.png into the folder given as argument.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "theme/LookPainter.h"

int main(int argc, char** argv) {
    // The application object is created before the argument check; QGuiApplication takes argc by
    // reference and may strip Qt's own command-line options before the count is tested.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") creates the folder and any missing parents, and it also succeeds when the folder
    // already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    int written = 0;
    for (const QString& name : tarnix::AllLookResourceNames()) {
        const QImage img = tarnix::PaintLookResource(name);
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        // A null image or a failed save ends the run at once with status 1, and files already
        // written stay in place.
        if (img.isNull() || !img.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        ++written;
    }
    std::printf("%d look bitmaps in %s\n", written, argv[1]);
    return 0;
}
