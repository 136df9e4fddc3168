/*
 * Keeps one selected span of verses, moved by pickers or by typed text, and reports it as a
 * reference. Picker calls check their value, build a new selection and pass it to apply; typed
 * text goes through PassageReading and show. A typed passage that the pickers can't fully hold is
 * stored beside the selection and takes precedence in getRef until the next pick clears it.
 */
#include "scripture.reference.field.h"

#include "bible.books.h"
#include "passage.reference.h"

#include <QRegularExpression>

namespace {

// Both ends are included; the list is empty when from is greater than to.
QList<int> numbers(int from, int to)
{
    QList<int> list;
    for (int n = from; n <= to; ++n)
        list.append(n);
    return list;
}

} // namespace

ScriptureReferenceField::ScriptureReferenceField(QObject *parent)
    : QObject(parent)
{
}

// Takes "1 Samuel 3:4-10" as chapter 3, verse 4 to chapter 3, verse 10, and "Genesis 1:1-2:3" as
// ending at chapter 2, verse 3. The book name must match exactly.
std::optional<ScriptureReferenceField::Selection> ScriptureReferenceField::parse(const QString &reference)
{
    // "Book C:V", "Book C:V-V" or "Book C:V-C:V"; book names may hold spaces.
    static const QRegularExpression form(QStringLiteral("^(.+) (\\d+):(\\d+)(?:-(?:(\\d+):)?(\\d+))?$"));
    const QRegularExpressionMatch match = form.match(reference.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QList<BibleBook> &books = bibleBooks();
    const auto book = std::find_if(books.cbegin(), books.cend(),
                                   [&](const BibleBook &b) { return b.name == match.captured(1); });
    if (book == books.cend())
        return std::nullopt;
    Selection s;
    s.book = int(book - books.cbegin());
    s.startChapter = match.captured(2).toInt();
    s.startVerse = match.captured(3).toInt();
    // Without its own chapter the end lies in the start chapter, and without an end verse the span
    // is a single verse.
    s.endChapter = match.captured(4).isEmpty() ? s.startChapter : match.captured(4).toInt();
    s.endVerse = match.captured(5).isEmpty() ? s.startVerse : match.captured(5).toInt();
    // The chapter is checked before it is used as an index, since chapters count from 1 and the
    // list from 0. A number too large for int becomes 0 in toInt and is refused here.
    const auto fits = [&](int chapter, int verse) {
        return chapter >= 1 && chapter <= book->chapterCount && verse >= 1
               && verse <= book->versesPerChapter.at(chapter - 1);
    };
    const bool ordered = s.endChapter > s.startChapter
                         || (s.endChapter == s.startChapter && s.endVerse >= s.startVerse);
    if (!fits(s.startChapter, s.startVerse) || !fits(s.endChapter, s.endVerse) || !ordered)
        return std::nullopt;
    return s;
}

// Writes the shortest form that parse reads back: the end chapter appears only when it differs
// from the start.
QString ScriptureReferenceField::format(const Selection &s)
{
    QString text = bibleBooks().at(s.book).name + QLatin1Char(' ') + QString::number(s.startChapter)
                   + QLatin1Char(':') + QString::number(s.startVerse);
    if (s.endChapter != s.startChapter)
        text += QLatin1Char('-') + QString::number(s.endChapter) + QLatin1Char(':') + QString::number(s.endVerse);
    else if (s.endVerse != s.startVerse)
        text += QLatin1Char('-') + QString::number(s.endVerse);
    return text;
}

QStringList ScriptureReferenceField::bookNames() const
{
    QStringList names;
    for (const BibleBook &book : bibleBooks())
        names.append(book.name);
    return names;
}

void ScriptureReferenceField::setInitialReference(const QString &reference)
{
    if (m_initialReference == reference)
        return;
    m_initialReference = reference;
    Q_EMIT initialReferenceChanged();
}

// The chapter must exist in the selected book; callers pass one from the current selection.
int ScriptureReferenceField::versesIn(int chapter) const
{
    return bibleBooks().at(m_selection.book).versesPerChapter.at(chapter - 1);
}

QList<int> ScriptureReferenceField::startChapters() const
{
    return numbers(1, bibleBooks().at(m_selection.book).chapterCount);
}

QList<int> ScriptureReferenceField::startVerses() const
{
    return numbers(1, versesIn(m_selection.startChapter));
}

QList<int> ScriptureReferenceField::endChapters() const
{
    return numbers(m_selection.startChapter, bibleBooks().at(m_selection.book).chapterCount);
}

QList<int> ScriptureReferenceField::endVerses() const
{
    // In the start chapter the choices begin at the start verse, so the end can't come before the
    // start.
    const int first = m_selection.endChapter == m_selection.startChapter ? m_selection.startVerse : 1;
    return numbers(first, versesIn(m_selection.endChapter));
}

void ScriptureReferenceField::start()
{
    if (m_initialReference.isEmpty()) {
        _notify();
        return;
    }
    // The strict form is tried first; only text it refuses goes to the more lenient reading below.
    if (const auto given = parse(m_initialReference)) {
        m_selection = *given;
        m_isRange = given->endChapter != given->startChapter || given->endVerse != given->startVerse;
        setTyped(format(m_selection), {});
        Q_EMIT selectionChanged();
        _notify();
        return;
    }
    // A typed passage (several parts, a whole chapter) is shown from its start.
    // One that cannot be read at all stays its owner's until the user picks.
    const PassageReading reading = PassageReading::of(m_initialReference);
    if (!reading.reference)
        return;
    show(*reading.reference);
    setTyped(reading.reference->text(), {});
    _notify();
}

void ScriptureReferenceField::pickBook(int index)
{
    if (index < 0 || index >= bibleBooks().size())
        return;
    apply(Selection{index, 1, 1, 1, 1});
}

void ScriptureReferenceField::pickStartChapter(int chapter)
{
    if (!startChapters().contains(chapter))
        return;
    Selection next = m_selection;
    next.startChapter = chapter;
    next.startVerse = 1;
    next.endVerse = 1;
    // The end never falls before the start. With 3:4-5:2 selected, picking chapter 4 gives 4:1-5:1
    // and picking 7 gives 7:1. Without a range the end simply follows.
    next.endChapter = m_isRange ? std::max(next.endChapter, chapter) : chapter;
    apply(next);
}

void ScriptureReferenceField::pickStartVerse(int verse)
{
    if (!startVerses().contains(verse))
        return;
    Selection next = m_selection;
    next.startVerse = verse;
    // Within one chapter the end moves to the new start, so 3:4-10 becomes 3:6 when 6 is picked.
    // An end in a later chapter stays.
    if (next.endChapter == next.startChapter)
        next.endVerse = verse;
    apply(next);
}

void ScriptureReferenceField::pickEndChapter(int chapter)
{
    if (!endChapters().contains(chapter))
        return;
    Selection next = m_selection;
    next.endChapter = chapter;
    next.endVerse = chapter == next.startChapter ? next.startVerse : 1;
    apply(next);
}

void ScriptureReferenceField::pickEndVerse(int verse)
{
    if (!endVerses().contains(verse))
        return;
    Selection next = m_selection;
    next.endVerse = verse;
    apply(next);
}

void ScriptureReferenceField::addRange()
{
    if (m_isRange)
        return;
    // The passage itself is unchanged, so the pickers are updated but nothing is reported.
    m_isRange = true;
    Q_EMIT selectionChanged();
}

void ScriptureReferenceField::type(const QString &text)
{
    const PassageReading reading = PassageReading::of(text);
    if (!reading.reference) {
        setTyped(text, reading.problem);
        // An empty string is not the same as no value: it makes getRef return nothing, while no
        // value would make it fall back to the pickers, which still hold the last selection.
        m_typedReference = QString(); // no passage until it reads
        _notify();
        return;
    }
    show(*reading.reference);
    setTyped(text, {});
    _notify();
    // Sent last, so a problem that a handler reports through tellProblem isn't cleared by the
    // setTyped call above.
    if (!reading.reference->version.isEmpty())
        Q_EMIT versionNamed(reading.reference->version);
}

void ScriptureReferenceField::tellProblem(const QString &problem)
{
    setTyped(m_typed, problem);
}

void ScriptureReferenceField::show(const PassageReference &reference)
{
    // Needs at least one span in the reference.
    const VerseSpan &first = reference.spans.first();
    m_selection = {reference.bookIndex, first.startChapter, first.startVerse, first.endChapter, first.endVerse};
    m_isRange = first.endChapter != first.startChapter || first.endVerse != first.startVerse;
    // The pickers hold one span; the passage reported is all that was typed.
    m_typedReference = reference.spans.size() > 1 || reference.wholeChapter ? std::optional(reference.text())
                                                                             : std::nullopt;
    Q_EMIT selectionChanged();
}

void ScriptureReferenceField::setTyped(const QString &typed, const QString &problem)
{
    if (m_typed == typed && m_problem == problem)
        return;
    m_typed = typed;
    m_problem = problem;
    Q_EMIT typedChanged();
}

void ScriptureReferenceField::apply(const Selection &next)
{
    // Cleared first, so getRef describes the pickers again instead of the earlier typed passage.
    m_typedReference.reset();
    setTyped(format(next), {});
    m_selection = next;
    Q_EMIT selectionChanged();
    _notify();
}

void ScriptureReferenceField::_notify()
{
    Q_EMIT changed(getRef());
}
