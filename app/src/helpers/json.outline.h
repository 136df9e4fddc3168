#pragma once

#include <QByteArrayView>
#include <QList>
#include <optional>

// The top level of a JSON object's text as spans of that text, read in one
// pass without building values: each member's name (as written, quotes
// included) and value, and the elements of a value that is an array. The
// structure is checked (brackets that match, strings that end, separators
// where they belong); scalars are taken as written. A document of megabytes
// is outlined in milliseconds, so it can be passed on piece by piece.
struct JsonOutline
{
    struct Member
    {
        QByteArrayView name;
        QByteArrayView value;
        bool isArray = false;
        QList<QByteArrayView> elements; // of an array, in order
    };

    QList<Member> members; // in the order written

    // None when the text is not one JSON object.
    static std::optional<JsonOutline> of(QByteArrayView text);
    // The first member of that name (given without quotes).
    const Member *member(QByteArrayView name) const;
};
