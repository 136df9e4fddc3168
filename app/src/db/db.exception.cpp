/*
 * Keeps the UTF-8 bytes in a member so the pointer what() returns lives as long as the exception.
 */
#include "db.exception.h"

DatabaseException::DatabaseException(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}
