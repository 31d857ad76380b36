#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include <sys/vfs.h>

// The exFAT test volume mounted by the ctest fixture (scripts/test-volume), or an empty text
// when it is not mounted.
inline QString exfatTestVolume()
{
    const QString dir = qEnvironmentVariable("QV_EXFAT_DIR");
    if (dir.isEmpty())
        return {};
    struct statfs fs;
    constexpr unsigned long fuseMagic = 0x65735546;
    if (::statfs(QFile::encodeName(dir).constData(), &fs) != 0 || static_cast<unsigned long>(fs.f_type) != fuseMagic)
        return {};
    return dir;
}

// In a test function: sets `var` to the mount point of the exFAT test volume, or ends the test:
// a failure under CI=true, where the volume must be there, and a skip elsewhere.
#define QV_REQUIRE_EXFAT(var)                                                                        \
    const QString var = exfatTestVolume();                                                           \
    if (var.isEmpty()) {                                                                             \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                     \
            QFAIL("the exFAT test volume is not mounted (run through ctest, as root)");              \
        QSKIP("the exFAT test volume is not mounted (needs ctest, root and loop devices)");          \
    }

// In a test function: sets `var` to the folder in which to make test folders for `volume`:
// "exfat" (the test volume, required as above) or anything else (the default file system).
#define QV_VOLUME_BASE(volume, var)                                                                  \
    QString var = QDir::tempPath();                                                                  \
    if ((volume) == QLatin1String("exfat")) {                                                        \
        QV_REQUIRE_EXFAT(var##Exfat);                                                                \
        var = var##Exfat;                                                                            \
    }

// Writes a small file with the given content; false when it cannot.
inline bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    return file.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
