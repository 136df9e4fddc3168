/*
 * Walks the text once with a cursor and records where names, values and array elements begin and
 * end. JsonOutline::of() drives the Reader through the top-level object and one level of arrays,
 * while deeper nesting is only skipped over with its brackets matched. Reader methods return false
 * on malformed input, which of() turns into an empty result. The spans point into the caller's
 * text, so that text must outlive the outline.
 */
#include "json.outline.h"

#include <cstring>
#include <vector>

namespace {

class Reader
{
public:
    explicit Reader(QByteArrayView text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    const char *at() const { return m_p; }
    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool atEnd() { skipSpace(); return m_p == m_end; }
    // Takes `c` when it comes next (after white space).
    bool take(char c)
    {
        skipSpace();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    bool string()
    {
        if (!take('"'))
            return false;
        while (m_p != m_end) {
            // Unsigned, because UTF-8 bytes above 0x7F could be negative as plain char and would
            // fail the control character test below.
            const unsigned char c = static_cast<unsigned char>(*m_p++);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (m_p == m_end)
                    return false;
                // The escaped byte is passed over unseen, so an escaped quote does not end the
                // string.
                ++m_p;
            }
        }
        return false;
    }

    // Any value; inside a nested object or array only the brackets and the
    // strings are checked.
    bool value()
    {
        skipSpace();
        if (m_p == m_end)
            return false;
        if (*m_p == '"')
            return string();
        if (*m_p == '{' || *m_p == '[')
            return nested();
        const char *start = m_p;
        while (m_p != m_end && isScalarChar(*m_p))
            ++m_p;
        // Taking no character means no value: in "[1,]" the bracket after the comma stops here and
        // the array is refused.
        return m_p != start;
    }

private:
    static bool isScalarChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'E';
    }

    // Without recursion: a deep document cannot exhaust the stack.
    bool nested()
    {
        std::vector<char> closers;
        do {
            const char c = *m_p;
            if (c == '"') {
                if (!string())
                    return false;
                // string() has already moved past the closing quote, so the increment below must
                // be skipped; continue still tests the loop condition.
                continue;
            }
            if (c == '{' || c == '[') {
                closers.push_back(c == '{' ? '}' : ']');
            } else if (c == '}' || c == ']') {
                // closers is not empty here: the first pass opens a bracket, and the loop goes on
                // only while one is open.
                if (closers.back() != c)
                    return false;
                closers.pop_back();
            }
            ++m_p;
        } while (!closers.empty() && m_p != m_end);
        return closers.empty();
    }

    const char *m_p;
    const char *m_end;
};

QByteArrayView between(const char *from, const char *to)
{
    return QByteArrayView(from, to - from);
}

} // namespace

std::optional<JsonOutline> JsonOutline::of(QByteArrayView text)
{
    Reader in(text);
    JsonOutline outline;
    if (!in.take('{'))
        return std::nullopt;
    // The empty object is settled here, so in the loop a name must follow each comma and a
    // trailing one is refused.
    if (in.take('}'))
        return in.atEnd() ? std::optional(outline) : std::nullopt;
    do {
        Member member;
        in.skipSpace();
        const char *nameStart = in.at();
        if (!in.string())
            return std::nullopt;
        member.name = between(nameStart, in.at());
        if (!in.take(':'))
            return std::nullopt;
        in.skipSpace();
        const char *valueStart = in.at();
        // For {"a":[1, 2]} the value span is [1, 2] and the elements are 1 and 2, without the
        // space between them.
        if (in.take('[')) {
            member.isArray = true;
            if (!in.take(']')) {
                do {
                    in.skipSpace();
                    const char *elementStart = in.at();
                    if (!in.value())
                        return std::nullopt;
                    member.elements.append(between(elementStart, in.at()));
                } while (in.take(','));
                if (!in.take(']'))
                    return std::nullopt;
            }
        } else if (!in.value()) {
            return std::nullopt;
        }
        member.value = between(valueStart, in.at());
        outline.members.append(std::move(member));
    } while (in.take(','));
    if (!in.take('}') || !in.atEnd())
        return std::nullopt;
    return outline;
}

const JsonOutline::Member *JsonOutline::member(QByteArrayView name) const
{
    for (const Member &m : members) {
        // The stored name carries its two quotes, so "id" is sought among names of 4 bytes,
        // starting after the first quote. Escapes are compared as written, not decoded.
        if (m.name.size() == name.size() + 2 && std::memcmp(m.name.data() + 1, name.data(), name.size()) == 0)
            return &m;
    }
    return nullptr;
}
