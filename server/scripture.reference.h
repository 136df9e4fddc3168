#pragma once

#include <QString>

#include <optional>

// A passage in one of the forms the application's picker writes:
// "John 3:16", "1 Samuel 3:4-10" and "Psalms 22:30-23:6".
struct ScriptureReference
{
    QString osisBook;
    int startChapter = 0;
    int startVerse = 0;
    int endChapter = 0;
    int endVerse = 0;

    // None for any other form, an unknown book, a zero or a range that
    // runs backwards. Whether the verses exist is the text's question.
    static std::optional<ScriptureReference> parse(const QString &text);
};
