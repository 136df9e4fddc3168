#pragma once

#include <QString>

struct sqlite3;

// The statements the DAOs issue to store and read back a practice list, run
// straight through the SQLite C API on the calling thread, with the same
// journal settings and the whole list stored in one transaction.
class RawPracticeList
{
public:
    explicit RawPracticeList(const QString &filePath); // opens the file with the empty tables
    ~RawPracticeList();

    void storeAndRead(int entries, int tagCount);

private:
    sqlite3 *m_db = nullptr;
};
