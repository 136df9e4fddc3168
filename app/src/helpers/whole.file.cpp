#include "whole.file.h"

#include <QSaveFile>

std::optional<QString> writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Never straight into the target: a file that cannot be made beside it
    // is refused, not half-written in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write tells no reason; the next one fails with it (a full disk).
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return file.errorString(); // the temporary file goes with `file`
        done += written;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
