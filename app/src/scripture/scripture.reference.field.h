#pragma once

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

struct PassageReference;

// Picks a book, a chapter and a verse, optionally extended to a range, or
// reads a reference as typed ("rom 8:28", "Psalm 119:9-11, 105 WEB") and
// moves the pickers to it, and reports the passage as a reference text
// ("1 Samuel 3:4-10").
class ScriptureReferenceField : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList bookNames READ bookNames CONSTANT)
    // Where the field starts. Empty: the first verse of Genesis. Unreadable:
    // Genesis 1:1 shown but not reported, so the owner keeps its text.
    Q_PROPERTY(QString initialReference READ initialReference WRITE setInitialReference NOTIFY initialReferenceChanged)
    Q_PROPERTY(int bookIndex READ bookIndex NOTIFY selectionChanged)
    Q_PROPERTY(int startChapter READ startChapter NOTIFY selectionChanged)
    Q_PROPERTY(int startVerse READ startVerse NOTIFY selectionChanged)
    Q_PROPERTY(int endChapter READ endChapter NOTIFY selectionChanged)
    Q_PROPERTY(int endVerse READ endVerse NOTIFY selectionChanged)
    Q_PROPERTY(bool isRange READ isRange NOTIFY selectionChanged)
    Q_PROPERTY(QList<int> startChapters READ startChapters NOTIFY selectionChanged)
    Q_PROPERTY(QList<int> startVerses READ startVerses NOTIFY selectionChanged)
    Q_PROPERTY(QList<int> endChapters READ endChapters NOTIFY selectionChanged)
    Q_PROPERTY(QList<int> endVerses READ endVerses NOTIFY selectionChanged)
    Q_PROPERTY(QString reference READ getRef NOTIFY selectionChanged)
    // The reference field's text, and why it cannot be read (else empty).
    Q_PROPERTY(QString typed READ typed NOTIFY typedChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY typedChanged)

public:
    struct Selection
    {
        int book = 0; // index into bibleBooks()
        int startChapter = 1;
        int startVerse = 1;
        int endChapter = 1;
        int endVerse = 1;

        friend bool operator==(const Selection &, const Selection &) = default;
    };

    explicit ScriptureReferenceField(QObject *parent = nullptr);

    // A reference in any of the forms getRef writes, within the book's
    // chapters and verses; none otherwise.
    static std::optional<Selection> parse(const QString &reference);
    static QString format(const Selection &selection);

    QString getRef() const { return m_typedReference.value_or(format(m_selection)); }
    QString typed() const { return m_typed; }
    QString problem() const { return m_problem; }
    const Selection &selection() const { return m_selection; }

    QStringList bookNames() const;
    QString initialReference() const { return m_initialReference; }
    void setInitialReference(const QString &reference);
    int bookIndex() const { return m_selection.book; }
    int startChapter() const { return m_selection.startChapter; }
    int startVerse() const { return m_selection.startVerse; }
    int endChapter() const { return m_selection.endChapter; }
    int endVerse() const { return m_selection.endVerse; }
    bool isRange() const { return m_isRange; }
    QList<int> startChapters() const;
    QList<int> startVerses() const;
    QList<int> endChapters() const;
    QList<int> endVerses() const;

    // Each takes a choice its picker offers; anything else changes nothing.
    Q_INVOKABLE void pickBook(int index);
    Q_INVOKABLE void pickStartChapter(int chapter);
    Q_INVOKABLE void pickStartVerse(int verse);
    Q_INVOKABLE void pickEndChapter(int chapter);
    Q_INVOKABLE void pickEndVerse(int verse);
    Q_INVOKABLE void addRange();
    // Reads the typed text: the pickers follow a reference that reads, and
    // the passage reported is the whole of it (several parts included); one
    // that does not reads as no passage, with the reason in `problem`.
    Q_INVOKABLE void type(const QString &text);
    // A problem found outside the field, such as a version this server lacks.
    Q_INVOKABLE void tellProblem(const QString &problem);

    // Reports the starting selection once: QML calls it when the field is
    // built; code that makes the field itself calls it.
    void start();
    void classBegin() override {}
    void componentComplete() override { start(); }

Q_SIGNALS:
    void changed(const QString &reference);
    void selectionChanged();
    void initialReferenceChanged();
    void typedChanged();
    // The typed reference ended with a version code.
    void versionNamed(const QString &code);

private:
    int versesIn(int chapter) const;
    void apply(const Selection &next);
    // Shows a reading: the pickers at its first part.
    void show(const PassageReference &reference);
    void setTyped(const QString &typed, const QString &problem);
    void _notify();

    QString m_initialReference;
    Selection m_selection;
    bool m_isRange = false;
    QString m_typed;
    QString m_problem;
    // A typed passage the pickers show only the start of.
    std::optional<QString> m_typedReference;
};
