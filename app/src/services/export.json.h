#pragma once

#include "db/recordings.db.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>

// The account as one JSON document, "format": 1: the server's export (the
// list, every grade event with its id, the settings) with the recordings
// index of this computer filled in.
namespace ExportJson {

constexpr int format = 1;

// Each recording whose file is still there: the item, the file's name
// relative to the data folder (never a path outside it) and when it was
// recorded (the file's time, UTC).
QJsonArray recordings(const QList<Recording> &index, const QString &dataFolder);

struct Composed
{
    QByteArray text;
    int items = 0;
    // Why the server's answer cannot be written out; empty when it can.
    QString problem;
};

// The server's document with `recordings` in place of its own: its members
// in the wire order, one record of each list per line.
Composed compose(const QByteArray &serverDocument, const QJsonArray &recordings);

} // namespace ExportJson
