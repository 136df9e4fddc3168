#pragma once

#include "wire.records.h"

#include <QList>
#include <QString>

// What the endpoints hand out beyond the wire records themselves.

struct ItemWithTags
{
    Item item;
    QList<Tag> tags; // in the order the item was given them
};

struct PracticeWithItem
{
    Practice practice;
    ItemWithTags itemWithTags;
};

struct User
{
    qint64 id = 0;
    QString name;
    QString email;
};
