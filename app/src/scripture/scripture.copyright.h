#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A version's copyright notice as runs of plain text and links. Only
// lower-case <a href="…">…</a> anchors become links; every other tag is
// dropped and character references stay as they are.
class ScriptureCopyright : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Each run is {text, link}; link is empty for plain text.
    Q_PROPERTY(QVariantList runs READ runs NOTIFY textChanged)
    // The runs as styled text for a label: escaped plain text and <a> links.
    Q_PROPERTY(QString styledText READ styledText NOTIFY textChanged)

public:
    using QObject::QObject;

    struct Run
    {
        QString text;
        QString link;
        friend bool operator==(const Run &, const Run &) = default;
    };
    static QList<Run> parse(const QString &text);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QVariantList runs() const;
    QString styledText() const;

    // Opens a link target through the platform's URL opener (http and https only).
    Q_INVOKABLE bool openLink(const QString &target) const;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};
