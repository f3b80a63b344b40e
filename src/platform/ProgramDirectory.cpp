// SPDX-License-Identifier: MIT
#include "platform/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace tarnix {
namespace {

// Writability is judged by actually creating a file, which also catches read-only mounts that
// permission bits would not show. The probe file goes away when probe is destroyed.
bool CanWriteIn(const QString& dir) {
    QTemporaryFile probe(dir + QStringLiteral("/.tarnix-probe-XXXXXX"));
    return probe.open();
}

}  // namespace

// Files already present in dst are never overwritten, so seeding on a later start keeps the user's
// changes and only adds files that are missing.
void SeedFolder(const QString& src, const QString& dst) {
    QDir().mkpath(dst);
    QDirIterator it(src, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir base(src);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = dst + QLatin1Char('/') + base.relativeFilePath(path);
        // Folders are created on their own so that empty ones are copied too.
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else if (!QFileInfo::exists(target)) {
            QFile::copy(path, target);
        }
    }
}

QString ResolveProgramDirectory(const QString& exeDir, const QString& dataHome) {
    QString dir = QDir::cleanPath(exeDir);
    // cleanPath drops a trailing '/', except for the root "/", which is why the slash is added
    // only when it is missing.
    if (CanWriteIn(dir)) return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    QString home =
        dataHome.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : dataHome;
    const QString user = QDir::cleanPath(home) + QStringLiteral("/TarnixChat");
    SeedFolder(dir, user);
    return user + QLatin1Char('/');
}

// A function-local static: the rule runs on the first call only, and later changes to
// XDG_DATA_HOME have no effect.
QString ProgramDirectory() {
    static const QString dir = ResolveProgramDirectory(QCoreApplication::applicationDirPath(),
                                                       qEnvironmentVariable("XDG_DATA_HOME"));
    return dir;
}

}  // namespace tarnix
