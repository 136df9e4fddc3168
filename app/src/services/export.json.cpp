/*
 * Builds the export document from the server's JSON and the local index of recordings.
 * recordings() turns the index into JSON objects, and compose() checks the server's document,
 * orders its members and copies their text through unchanged, except for the recordings, which it
 * replaces. A document that fails a check comes back with only the problem set.
 */
#include "export.json.h"

#include "helpers/json.outline.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The wire's members in its order; a newer server's others follow them.
const QList<QByteArrayView> wireOrder{"format", "exportedAt", "practices", "events", "settings", "recordings"};

ExportJson::Composed refused(const QString &problem)
{
    ExportJson::Composed composed;
    composed.problem = problem;
    return composed;
}

// An array one element per line, the rest as written.
void appendValue(QByteArray &out, bool isArray, QByteArrayView value, const QList<QByteArrayView> &elements)
{
    // An empty array is written as it came, so it stays on one line instead of opening an empty
    // block.
    if (!isArray || elements.isEmpty()) {
        out += value;
        return;
    }
    out += "[\n";
    for (qsizetype i = 0; i < elements.size(); ++i) {
        out += "  ";
        out += elements[i];
        out += i + 1 < elements.size() ? ",\n" : "\n";
    }
    out += ']';
}

} // namespace

namespace ExportJson {

QJsonArray recordings(const QList<Recording> &index, const QString &dataFolder)
{
    const QDir folder(dataFolder);
    QJsonArray out;
    for (const Recording &recording : index) {
        const QFileInfo file(recording.filePath());
        if (!file.isFile())
            continue;
        const QString relative = folder.relativeFilePath(file.absoluteFilePath());
        // With the folder /data, /data/rec/a.wav gives rec/a.wav, while /other/a.wav gives
        // ../other/a.wav and is reduced to a.wav. On Windows a file on another drive has no
        // relative path and stays absolute, hence the second test.
        const bool inside = !relative.startsWith(QLatin1String("..")) && QDir::isRelativePath(relative);
        out.append(QJsonObject{
            {QStringLiteral("itemId"), recording.itemId()},
            {QStringLiteral("file"), inside ? relative : file.fileName()},
            {QStringLiteral("recordedAt"), file.lastModified().toUTC().toString(Qt::ISODateWithMs)},
        });
    }
    return out;
}

Composed compose(const QByteArray &serverDocument, const QJsonArray &recordings)
{
    // Passed on as the server wrote it, piece by piece: parsing and writing
    // 100,000 events again would take most of a second.
    const std::optional<JsonOutline> outline = JsonOutline::of(serverDocument);
    if (!outline)
        return refused(QStringLiteral("the server's export is not a JSON document"));
    const JsonOutline::Member *version = outline->member("format");
    // Compares the text as written, not the number, so 1.0 is refused as well.
    if (!version || version->value != QByteArrayView("1"))
        return refused(QStringLiteral("the server's export is of a format this version does not know (%1)")
                           .arg(version ? QString::fromUtf8(version->value.first(std::min<qsizetype>(version->value.size(), 20)))
                                        : QStringLiteral("none")));
    const JsonOutline::Member *practices = outline->member("practices");
    if (!practices || !practices->isArray)
        return refused(QStringLiteral("the server's export has no list"));

    QList<QByteArray> ownRecordings;
    for (const QJsonValue &recording : recordings)
        ownRecordings.append(QJsonDocument(recording.toObject()).toJson(QJsonDocument::Compact));
    // These views point into the bytes of ownRecordings, which must stay alive and unchanged until
    // the text is composed.
    const QList<QByteArrayView> recordingViews(ownRecordings.cbegin(), ownRecordings.cend());

    QList<const JsonOutline::Member *> members;
    for (const QByteArrayView name : wireOrder) {
        if (const JsonOutline::Member *member = outline->member(name))
            members.append(member);
    }
    for (const JsonOutline::Member &member : outline->members) {
        // Names in the outline keep their quotes, which are cut off for the lookup. A member
        // already taken through wireOrder is not added again.
        if (!members.contains(outline->member(member.name.sliced(1, member.name.size() - 2))))
            members.append(&member);
    }

    Composed composed;
    composed.items = int(practices->elements.size());
    // An eighth is added for the line breaks and indentation: 800 bytes reserve 900. A longer
    // result still fits, at the cost of growing the buffer.
    composed.text.reserve(serverDocument.size() + serverDocument.size() / 8);
    composed.text += "{\n";
    bool recordingsWritten = false;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const JsonOutline::Member &member = *members[i];
        composed.text += member.name;
        composed.text += ": ";
        if (member.name == QByteArrayView("\"recordings\"")) {
            // The server's own value is dropped here. The literal [] is used only when there are
            // no local recordings.
            appendValue(composed.text, true, "[]", recordingViews);
            recordingsWritten = true;
        } else {
            appendValue(composed.text, member.isArray, member.value, member.elements);
        }
        // The last member also gets a comma while the recordings are unwritten, because the block
        // after the loop then adds them as one more member.
        composed.text += i + 1 < members.size() || !recordingsWritten ? ",\n" : "\n";
    }
    if (!recordingsWritten) {
        composed.text += "\"recordings\": ";
        appendValue(composed.text, true, "[]", recordingViews);
        composed.text += '\n';
    }
    composed.text += "}\n";
    return composed;
}

} // namespace ExportJson
