#include "export.json.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QStringList wireOrder{QStringLiteral("format"),   QStringLiteral("exportedAt"),
                            QStringLiteral("practices"), QStringLiteral("events"),
                            QStringLiteral("settings"), QStringLiteral("recordings")};

QByteArray compact(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // A lone scalar: as the only element of an array, without the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

ExportJson::Composed refused(const QString &problem)
{
    ExportJson::Composed composed;
    composed.problem = problem;
    return composed;
}

void appendMember(QByteArray &out, const QString &name, const QJsonValue &value)
{
    out += compact(name) + ": ";
    if (!value.isArray()) {
        out += compact(value);
        return;
    }
    const QJsonArray array = value.toArray();
    if (array.isEmpty()) {
        out += "[]";
        return;
    }
    out += "[\n";
    for (qsizetype i = 0; i < array.size(); ++i) {
        out += "  " + compact(array[i]);
        out += i + 1 < array.size() ? ",\n" : "\n";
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
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(serverDocument, &error);
    if (!parsed.isObject())
        return refused(QStringLiteral("the server's export is not a JSON document (%1)").arg(error.errorString()));
    QJsonObject document = parsed.object();
    const QJsonValue version = document.value(QStringLiteral("format"));
    if (version.toInt(-1) != format)
        return refused(QStringLiteral("the server's export is of a format this version does not know (%1)")
                           .arg(QString::fromUtf8(compact(version))));
    if (!document.value(QStringLiteral("practices")).isArray())
        return refused(QStringLiteral("the server's export has no list"));
    document.insert(QStringLiteral("recordings"), recordings);

    // The wire's members first, in its order; a newer server's others after them.
    QStringList names = wireOrder;
    for (const QString &name : document.keys()) {
        if (!names.contains(name))
            names.append(name);
    }
    Composed composed;
    composed.items = int(document.value(QStringLiteral("practices")).toArray().size());
    composed.text.reserve(serverDocument.size() + serverDocument.size() / 8);
    composed.text += "{\n";
    bool first = true;
    for (const QString &name : names) {
        if (!document.contains(name))
            continue;
        if (!std::exchange(first, false))
            composed.text += ",\n";
        appendMember(composed.text, name, document.value(name));
    }
    composed.text += "\n}\n";
    return composed;
}

} // namespace ExportJson
