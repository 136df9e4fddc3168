#pragma once

#include "schedule.h"

#include <QList>
#include <QString>

// Rows as the endpoints hand them out.

struct Tag
{
    qint64 id = 0;
    QString title;
    QString lastChange;
    qint64 changedBy = 0;
    qint64 count = 0; // items carrying the tag
};

struct Item
{
    qint64 id = 0;
    QString title;
    QString content;
    QString lastChange;
    qint64 changedBy = 0;
    qint64 createdBy = 0;
};

struct ItemWithTags
{
    Item item;
    QList<Tag> tags; // in the order the item was given them
};

struct Practice
{
    qint64 userId = 0;
    qint64 itemId = 0;
    Schedule schedule;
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
