/*
 * Appends records to a byte array as compact JSON, without building a tree first. Records with
 * fixed members go through Object, which writes them in the order of the calls, so those calls
 * must stay sorted by name. Practice uses SortedObject instead, because its schedule adds members
 * of its own. Nested records and lists recurse through the write overloads, and text and numbers
 * end up in writeString and writeNumber.
 */
#include "wire.json.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace WireJson {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void writeEscape(QByteArray &out, char16_t unit)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hexDigits[(unit >> shift) & 0xf];
}

// One JSON object, its members written in the order given; the closing
// brace goes in at the end of the statement that made it.
class Object
{
public:
    explicit Object(QByteArray &out)
        : m_out(out)
    {
        m_out += '{';
    }
    // In the write functions the Object is a temporary, which lives until the semicolon; the brace
    // therefore follows the last field, including whatever that field nested.
    ~Object() { m_out += '}'; }
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    // Picks the writer by the value's type at compile time. Integers need to be qint64: a plain
    // int would convert equally well to both writeNumber overloads and not compile. The name is
    // written as it is, without escaping.
    template<typename Value>
    Object &field(const char *name, const Value &value)
    {
        m_out += m_empty ? "\"" : ",\"";
        m_empty = false;
        m_out += name;
        m_out += "\":";
        if constexpr (std::is_same_v<Value, QString>)
            writeString(m_out, value);
        else if constexpr (std::is_arithmetic_v<Value>)
            writeNumber(m_out, value);
        else
            write(m_out, value);
        return *this;
    }

private:
    QByteArray &m_out;
    bool m_empty = true;
};

// An object whose members come from several writers (a record and the
// schedule it holds): they are gathered and written sorted by name.
class SortedObject
{
public:
    void integer(const char *name, qint64 value) { writeNumber(add(name), value); }
    void real(const char *name, double value) { writeNumber(add(name), value); }
    void text(const char *name, const QString &value) { writeString(add(name), value); }

    void writeTo(QByteArray &out)
    {
        // Compares bytes, so upper case sorts before lower case. Equal names are not merged; each
        // would be written.
        std::sort(m_members.begin(), m_members.end(),
                  [](const Member &a, const Member &b) { return std::strcmp(a.name, b.name) < 0; });
        out += '{';
        for (const Member &member : m_members) {
            if (&member != &m_members.front())
                out += ',';
            out += '"';
            out += member.name;
            out += "\":";
            out += member.json;
        }
        out += '}';
    }

private:
    struct Member
    {
        // Only the pointer is kept, so the name must outlive the object, as a string literal does.
        const char *name;
        QByteArray json;
    };

    // The reference is good only until the next add(), which may move the members; callers write
    // their value to it at once.
    QByteArray &add(const char *name)
    {
        m_members.push_back({name, {}});
        return m_members.back().json;
    }

    std::vector<Member> m_members;
};

} // namespace

void writeString(QByteArray &out, QStringView text)
{
    out += '"';
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
    while (unit != end) {
        // A run of characters that need no escape goes in at once: a
        // character at a time, the appends took most of a large answer's time.
        const char16_t *plain = unit;
        while (plain != end && *plain < 0x80 && *plain >= 0x20 && *plain != u'"' && *plain != u'\\')
            ++plain;
        if (plain != unit) {
            const qsizetype at = out.size();
            out.resize(at + (plain - unit));
            // Narrowing to bytes loses nothing, as the scan let only units below 0x80 through.
            std::copy(unit, plain, out.data() + at);
            unit = plain;
            continue;
        }
        const char16_t u = *unit++;
        if (u < 0x80) {
            switch (u) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\b': out += "\\b"; break;
            case u'\f': out += "\\f"; break;
            case u'\n': out += "\\n"; break;
            case u'\r': out += "\\r"; break;
            case u'\t': out += "\\t"; break;
            // Only control characters below 0x20 without a short form get here, since the scan
            // above took the other ASCII characters.
            default: writeEscape(out, u); break;
            }
        } else if (u < 0x800) {
            // Two bytes of UTF-8: U+00E9 becomes c3 a9.
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
            // The pair is one character beyond 16 bits, so the second unit is consumed here too.
            // U+1F600, held as d83d de00, becomes f0 9f 98 80.
            const char32_t c = QChar::surrogateToUcs4(u, *unit++);
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            // Half a pair has no valid UTF-8 form, so it is kept as an escape.
            writeEscape(out, u);
        } else {
            // Three bytes for the rest of the 16-bit range: U+20AC becomes e2 82 ac.
            out += char(0xe0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        }
    }
    out += '"';
}

void writeNumber(QByteArray &out, qint64 number)
{
    // The longest qint64 takes 20 characters with its sign. to_chars adds no terminator, so the
    // length comes from the returned pointer.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    out.append(digits, written.ptr - digits);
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
    Object(out)
        .field("changedBy", tag.changedBy())
        .field("count", tag.count())
        .field("id", tag.id())
        .field("lastChange", tag.lastChange())
        .field("title", tag.title());
}

void write(QByteArray &out, const Item &item)
{
    Object(out)
        .field("changedBy", item.changedBy())
        .field("content", item.content())
        .field("createdBy", item.createdBy())
        .field("id", item.id())
        .field("lastChange", item.lastChange())
        .field("title", item.title());
}

void write(QByteArray &out, const ItemWithTags &itemWithTags)
{
    Object(out)
        .field("item", itemWithTags.item)
        .field("tags", itemWithTags.tags);
}

void write(QByteArray &out, const Practice &practice)
{
    SortedObject object;
    object.integer("itemId", practice.itemId());
    object.integer("userId", practice.userId());
    // The schedule adds its members through integer(), real() and text(); where they fall among
    // the others is settled by the sort in writeTo.
    practice.schedule().writeJson(object);
    object.text("due", practice.schedule().due());
    object.writeTo(out);
}

void write(QByteArray &out, const PracticeWithItem &entry)
{
    Object(out)
        .field("itemWithTags", entry.itemWithTags)
        .field("practice", entry.practice);
}

void write(QByteArray &out, const User &user)
{
    Object(out)
        .field("email", user.email)
        .field("id", user.id)
        .field("name", user.name);
}

void write(QByteArray &out, const RecallDetail &detail)
{
    // Doubles as the opening brace: the first member present writes '{' and turns it into a comma
    // for those that follow. With only corrections 2 and words 30 the result is
    // {"corrections":2,"words":30}.
    char separator = '{';
    const auto count = [&](const char *name, const std::optional<qint64> &value) {
        if (!value)
            return;
        out += separator;
        separator = ',';
        out += name;
        writeNumber(out, *value);
    };
    count("\"corrections\":", detail.corrections);
    // Written only when true; a false value is left out like an absent count.
    if (detail.firstLetters) {
        out += separator;
        separator = ',';
        out += "\"firstLetters\":true";
    }
    count("\"fromMemory\":", detail.fromMemory);
    count("\"words\":", detail.words);
    // No member was written, so the opening brace is still due and the result is {}.
    if (separator == '{')
        out += '{';
    out += '}';
}

// Members are written by hand in sorted order. "at" always comes first, so each optional member
// can bring its own leading comma, and an absent one leaves no trace.
void write(QByteArray &out, const GradeEvent &event)
{
    out += "{\"at\":";
    writeString(out, event.at);
    if (!event.detail.isEmpty()) {
        out += ",\"detail\":";
        write(out, event.detail);
    }
    out += ",\"grade\":";
    writeNumber(out, event.grade);
    out += ",\"id\":";
    writeString(out, event.id);
    out += ",\"itemId\":";
    writeNumber(out, event.itemId);
    if (event.rating) {
        out += ",\"rating\":";
        writeNumber(out, *event.rating);
    }
    if (event.recall) {
        out += ",\"recall\":";
        writeNumber(out, *event.recall);
    }
    out += '}';
}

} // namespace WireJson
