#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The value of a text field: its text and cursor. The view reports every
// change the user makes through setValue and applies every change it is
// told of, so the owner sees the field as the user does and may set it.
// Listeners hear every change, a cursor move included.
class TextEditingController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its screen")
    Q_PROPERTY(QString text READ text NOTIFY valueChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition NOTIFY valueChanged)

public:
    using QObject::QObject;

    QString text() const { return m_text; }
    int cursorPosition() const { return m_cursorPosition; }

    // The cursor is kept inside the text. Nothing happens when the value is
    // the same.
    Q_INVOKABLE void setValue(const QString &text, int cursorPosition);
    void clear() { setValue(QString(), 0); }

Q_SIGNALS:
    void valueChanged();

private:
    QString m_text;
    int m_cursorPosition = 0;
};
