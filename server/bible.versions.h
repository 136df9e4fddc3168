#pragma once

#include <QList>
#include <QString>

#include <optional>

// The Bible versions this server delivers: the code the application sends,
// the installed SWORD module that holds the text, and our notice for it.
struct BibleVersion
{
    QString code;
    QString name;
    QString language; // in its own tongue, as a picker shows it
    QString module;
    QString notice; // plain text that may hold <a href="…">…</a> links

    static const QList<BibleVersion> &all();

    // By code, ignoring letter case.
    static std::optional<BibleVersion> find(const QString &code);
};
