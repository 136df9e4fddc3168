#pragma once

#include <QException>
#include <QString>

// A failed statement, opening step or row look-up, carrying the error text.
// It is thrown on the database worker and rethrown unchanged at co_await.
class DatabaseException : public QException
{
public:
    explicit DatabaseException(QString message);

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    DatabaseException *clone() const override { return new DatabaseException(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A row or value set that failed the integrity check; nothing was written.
class InvalidDataException : public DatabaseException
{
public:
    using DatabaseException::DatabaseException;

    void raise() const override { throw *this; }
    InvalidDataException *clone() const override { return new InvalidDataException(*this); }
};

// The file cannot be reached now: an I/O error, a full disk, a folder that
// cannot be opened. Nothing is known to be wrong with it; try again later.
class DatabaseUnavailableException : public DatabaseException
{
public:
    using DatabaseException::DatabaseException;

    void raise() const override { throw *this; }
    DatabaseUnavailableException *clone() const override { return new DatabaseUnavailableException(*this); }
};

// The file is locked by another connection beyond the wait: nothing is wrong
// with it, and the step may be tried again.
class DatabaseBusyException : public DatabaseUnavailableException
{
public:
    using DatabaseUnavailableException::DatabaseUnavailableException;

    void raise() const override { throw *this; }
    DatabaseBusyException *clone() const override { return new DatabaseBusyException(*this); }
};

// The file is damaged or not a database at all: trying again will not help.
class DatabaseDamagedException : public DatabaseException
{
public:
    using DatabaseException::DatabaseException;

    void raise() const override { throw *this; }
    DatabaseDamagedException *clone() const override { return new DatabaseDamagedException(*this); }
};
