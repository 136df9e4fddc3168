#pragma once

#include "http/practice.with.item.with.tags.h"
#include "screens/practice/practice.items.model.h"

#include <QStringList>

// A "practice/Get" answer holding these entries.
inline QByteArray listJson(const QList<PracticeWithItemWithTags> &entries)
{
    QStringList rows;
    for (const auto &e : entries)
        rows.append(e.toJson());
    return (QStringLiteral("[") + rows.join(QStringLiteral(",")) + QStringLiteral("]")).toUtf8();
}

// One role of every row of the Practice tab's list, in order.
inline QStringList column(const PracticeItemsModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.data(model.index(row), role).toString());
    return values;
}
