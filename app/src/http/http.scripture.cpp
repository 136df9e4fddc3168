#include "http.scripture.h"

#include "db/database.h"
#include "db/scriptures.dao.h"
#include "globals/dev.global.h"
#include "http.helper.h"
#include "json.decode.h"
#include "row.json.h"
#include "shared.calls.h"

#include <QUrl>

namespace {

void log(const QString &message)
{
    d(message, DebugName::http);
}

// Escapes everything but letters, digits and - . _ ~, so "John 3:16" becomes John%203%3A16 and an
// & in a value cannot start a new parameter. The result is ASCII, so fromLatin1 loses nothing.
QString queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

ScriptureReference fromRow(const Scripture &row)
{
    return ScriptureReference{row.reference(), row.version(), row.title(), row.verseNumberList(), row.verseList()};
}

ServedVersion servedVersion(const QJsonObject &json)
{
    return {rowjson::text(json, QStringLiteral("code")), rowjson::text(json, QStringLiteral("name")),
            rowjson::text(json, QStringLiteral("language"))};
}

} // namespace

QCoro::Task<std::optional<ScriptureReference>> HttpScripture::get(QString version, QString reference)
{
    // Static, so all callers of get meet in one object; one made per call would share nothing.
    static SharedCalls<std::optional<ScriptureReference>> calls;
    // Named, not a temporary: GCC 12 destroys a lambda temporary twice when
    // it is part of a co_await expression.
    std::function<QCoro::Task<std::optional<ScriptureReference>>()> fetch = [version, reference] {
        // _fetch takes its strings by value, so its task holds its own copies and does not depend
        // on the captures of this lambda.
        return _fetch(version, reference);
    };
    co_return co_await calls.run(Cached::key(version, reference), std::move(fetch));
}

QCoro::Task<std::optional<ScriptureReference>> HttpScripture::preview(QString version, QString reference)
{
    // Not shared with get: a get that joined this call could otherwise receive PreviewOffline.
    co_return co_await _fetch(std::move(version), std::move(reference), true);
}

QCoro::Task<QList<ServedVersion>> HttpScripture::versions()
{
    const HttpResult result = co_await HttpHelper().get(QStringLiteral("scripture/versions"), true);
    if (!result.data)
        co_return QList<ServedVersion>();
    // An unreadable list counts as no versions, like a failed request.
    co_return readJsonList(QStringLiteral("scripture/versions"), *result.data, &servedVersion)
        .value_or(QList<ServedVersion>());
}

QCoro::Task<std::optional<QString>> HttpScripture::getCopyright(QString version)
{
    static SharedCalls<std::optional<QString>> calls;
    std::function<QCoro::Task<std::optional<QString>>()> fetch = [version] { return _fetchCopyright(version); };
    co_return co_await calls.run(version, std::move(fetch));
}

QString HttpScripture::Cached::key(const QString &version, const QString &reference)
{
    // The line break separates pairs that would otherwise run together: "AB" with "C" and "A" with
    // "BC" give different keys.
    return version + QLatin1Char('\n') + reference;
}

QCoro::Task<HttpScripture::Cached> HttpScripture::cached()
{
    const auto [passages, notices] = co_await db().scripturesDao().getAll();
    Cached found;
    for (const Scripture &row : passages)
        found.passages.insert(Cached::key(row.version(), row.reference()), fromRow(row));
    for (const CopyrightData &row : notices)
        found.notices.insert(row.version(), row.content());
    co_return found;
}

QCoro::Task<std::optional<ScriptureReference>> HttpScripture::_fetch(QString version, QString reference, bool preview)
{
    // Stands outside the try below, so a failing look-up reaches the caller and is not taken for a
    // missing passage.
    if (const std::optional<Scripture> cached = co_await db().scripturesDao().get(version, reference)) {
        log(QStringLiteral("Found scripture in local DB for %1 %2").arg(version, reference));
        co_return fromRow(*cached);
    }
    const HttpResult result = co_await HttpHelper().get(QStringLiteral("scripture/get?version=") + queryValue(version)
                                                        + QStringLiteral("&reference=") + queryValue(reference),
                                                        preview);
    // Has to come before the data check, which would turn an unreachable server into none.
    if (preview && result.unreachable)
        throw PreviewOffline();
    if (!result.data)
        co_return std::nullopt;

    std::optional<ScriptureReference> scripture;
    try {
        log(QStringLiteral("Raw result.data type: QString"));
        log(QStringLiteral("Raw result.data: ") + *result.data);
        // Assigned before the insert: if decoding throws, scripture is still empty and the result
        // is none; if only the insert throws, it already holds the passage.
        scripture = ScriptureReference::fromJson(decodeJsonObject(*result.data));
        co_await db().scripturesDao().insert(Scripture::fromLists(scripture->reference, scripture->version,
                                                                  scripture->title, scripture->verseNumbers,
                                                                  scripture->verses));
    } catch (const std::exception &error) {
        // A passage that arrived is still shown when only caching it failed.
        log(QStringLiteral("Scripture get error: ") + QString::fromUtf8(error.what()));
    }
    co_return scripture;
}

QCoro::Task<std::optional<QString>> HttpScripture::_fetchCopyright(QString version)
{
    std::optional<QString> notice;
    try {
        // Unlike in _fetch, the look-up is inside the try: when it throws, no request is made and
        // the result is none.
        if (const std::optional<CopyrightData> cached = co_await db().getCopyright(version))
            co_return cached->content();
        const HttpResult result = co_await HttpHelper().get(QStringLiteral("scripture/copyright?version=")
                                                            + queryValue(version));
        // An empty notice is not stored, so a later call asks the server again.
        if (!result.data || result.data->isEmpty())
            co_return std::nullopt;
        notice = result.data;
        co_await db().insertCopyright(CopyrightData(version, *notice));
    } catch (const std::exception &error) {
        // A notice that arrived is still shown when only caching it failed.
        log(QStringLiteral("Scripture copyright error: ") + QString::fromUtf8(error.what()));
    }
    co_return notice;
}
