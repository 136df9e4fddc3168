/*
 * Resolves the data folder and makes it when missing; a failure is only logged, and the path is
 * returned anyway.
 */
#include "paths.h"

#include "globals/dev.global.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString documentsDirectory()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir(dir).exists()) {
        // Only a folder made here gets these permissions; an existing one keeps its own.
        if (QDir().mkpath(dir))
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        else
            d(QStringLiteral("storage: cannot create the data folder %1").arg(dir));
    }
    return dir;
}
