#include "wire.json.h"

#include <QLocale>

#include <cmath>

namespace WireJson {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void writeEscape(QByteArray &out, char16_t unit)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hexDigits[(unit >> shift) & 0xf];
}

// "name": with the comma before every member but the first.
void member(QByteArray &out, const char *name, bool first = false)
{
    out += first ? "{\"" : ",\"";
    out += name;
    out += "\":";
}

} // namespace

void writeString(QByteArray &out, QStringView text)
{
    out += '"';
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
    while (unit != end) {
        const char16_t u = *unit++;
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                out += char(u);
                continue;
            }
            switch (u) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\b': out += "\\b"; break;
            case u'\f': out += "\\f"; break;
            case u'\n': out += "\\n"; break;
            case u'\r': out += "\\r"; break;
            case u'\t': out += "\\t"; break;
            default: writeEscape(out, u); break;
            }
        } else if (u < 0x800) {
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
            const char32_t c = QChar::surrogateToUcs4(u, *unit++);
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            writeEscape(out, u);
        } else {
            out += char(0xe0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        }
    }
    out += '"';
}

void writeNumber(QByteArray &out, qint64 number)
{
    out += QByteArray::number(number);
}

void writeNumber(QByteArray &out, double number)
{
    // JSON has no infinities or NaN; QJsonDocument writes them as null too.
    if (std::isfinite(number))
        out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    else
        out += "null";
}

void write(QByteArray &out, const Tag &tag)
{
    member(out, "changedBy", true);
    writeNumber(out, tag.changedBy);
    member(out, "count");
    writeNumber(out, tag.count);
    member(out, "id");
    writeNumber(out, tag.id);
    member(out, "lastChange");
    writeString(out, tag.lastChange);
    member(out, "title");
    writeString(out, tag.title);
    out += '}';
}

void write(QByteArray &out, const Item &item)
{
    member(out, "changedBy", true);
    writeNumber(out, item.changedBy);
    member(out, "content");
    writeString(out, item.content);
    member(out, "createdBy");
    writeNumber(out, item.createdBy);
    member(out, "id");
    writeNumber(out, item.id);
    member(out, "lastChange");
    writeString(out, item.lastChange);
    member(out, "title");
    writeString(out, item.title);
    out += '}';
}

void write(QByteArray &out, const ItemWithTags &itemWithTags)
{
    member(out, "item", true);
    write(out, itemWithTags.item);
    member(out, "tags");
    write(out, itemWithTags.tags);
    out += '}';
}

void write(QByteArray &out, const Practice &practice)
{
    member(out, "ease", true);
    writeNumber(out, practice.ease);
    member(out, "grade");
    writeNumber(out, practice.grade);
    member(out, "interval");
    writeNumber(out, practice.interval);
    member(out, "itemId");
    writeNumber(out, practice.itemId);
    member(out, "lastChange");
    writeString(out, practice.lastChange);
    member(out, "repetition");
    writeNumber(out, practice.repetition);
    member(out, "userId");
    writeNumber(out, practice.userId);
    out += '}';
}

void write(QByteArray &out, const PracticeWithItem &entry)
{
    member(out, "itemWithTags", true);
    write(out, entry.itemWithTags);
    member(out, "practice");
    write(out, entry.practice);
    out += '}';
}

void write(QByteArray &out, const User &user)
{
    member(out, "email", true);
    writeString(out, user.email);
    member(out, "id");
    writeNumber(out, user.id);
    member(out, "name");
    writeString(out, user.name);
    out += '}';
}

} // namespace WireJson
