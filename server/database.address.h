#pragma once

#include <QString>

// Which database the server uses: its own SQLite file, or a PostgreSQL
// database shared by several instances. A password never travels in it:
// PostgreSQL's comes from KARDIA_DATABASE_PASSWORD when the connection opens.
struct DatabaseAddress
{
    enum class Engine { Sqlite, Postgresql };

    static constexpr quint16 defaultPostgresqlPort = 5432;

    Engine engine = Engine::Sqlite;
    QString filePath; // SQLite
    QString host;     // PostgreSQL from here on
    quint16 port = defaultPostgresqlPort;
    QString user;
    QString name;
    QString sslMode; // empty: libpq's default

    static DatabaseAddress sqliteFile(const QString &filePath);

    // postgresql://USER@HOST[:PORT]/NAME[?sslmode=MODE]. Throws
    // std::invalid_argument with a message that never repeats a password.
    static DatabaseAddress fromUrl(const QString &url);

    // For messages: the file, or the URL without a password.
    QString display() const;
};
