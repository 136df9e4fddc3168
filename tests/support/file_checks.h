#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

// The file exists and only its owner may read or write it.
inline bool isOwnerOnly(const QString &path)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    const QFileInfo info(path);
    return info.exists() && !(info.permissions() & others);
}
