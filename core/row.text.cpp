/*
 * Writes a row as text for the log, collecting "name: value" pairs in order and joining them
 * inside the type's brackets. Numbers become text first and go through the string overload.
 */
#include "row.text.h"

#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

RowText &RowText::field(const QString &name, const QString &value)
{
    m_fields << name + u": "_s + value;
    return *this;
}

RowText &RowText::field(const QString &name, qint64 value)
{
    return field(name, QString::number(value));
}

RowText &RowText::field(const QString &name, double value)
{
    return field(name, realText(value));
}

QString RowText::toString() const
{
    return m_type + QLatin1Char('(') + m_fields.join(u", "_s) + QLatin1Char(')');
}

QString realText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 3 becomes "3.0", while 2.5 and 1e+20 stay as they are; "inf" and "nan" get no fraction.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += u".0"_s;
    return text;
}
