#pragma once

#include <QList>
#include <QString>

// "0110" as {false, true, true, false}: one flag per word in a table row.
inline QList<bool> flags(const QString &bits)
{
    QList<bool> list;
    for (QChar bit : bits)
        list << (bit == QLatin1Char('1'));
    return list;
}
