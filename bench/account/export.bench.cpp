// "Export…" of a user with 1,000 listed items (half KJV passages, half plain
// texts) and 100,000 grade events, from a local kardia-server that took them
// in through "user/import": the JSON export end to end (sending what waits,
// the server's answer, composing with the recordings, writing), its parts,
// and the CSV export of the list. Medians of several rounds.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "test_server.h"

#include "helpers/whole.file.h"
#include "http/http.user.h"
#include "services/account.export.h"
#include "services/authenticated.service.h"
#include "services/export.json.h"
#include "services/practice.service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Two items make one passage and one text, and 100,000 events over 1,000 items give each item 100
// grades.
constexpr int items = 1'000;
constexpr int events = 100'000;
constexpr int rounds = 7;
const QString email = u"export.bench@example.org"_s;

// The document "user/import" takes: the list under ids the server does not
// have (so each item is made), each graded in turn a few days apart.
QByteArray accountDocument()
{
    const QString stamp = u"2023-01-02T08:00:00.000Z"_s;
    QJsonArray practices;
    for (int n = 0; n < items; ++n) {
        const bool passage = n % 2 == 0;
        // Passages have even n, so n / 2 numbers them and 36 values of n fill one chapter with 18
        // verses: n = 34 gives Proverbs 1:18, n = 36 gives 2:1 and the last, n = 998, gives 28:14.
        // No reference comes twice, and each exists, as the shortest chapter of Proverbs has 18
        // verses.
        const QJsonObject item{{u"id"_s, 1'000'000 + n},
                               {u"title"_s, passage ? u"Proverbs %1:%2"_s.arg(n / 36 + 1).arg(n / 2 % 18 + 1)
                                                    : u"Text %1"_s.arg(n)},
                               {u"content"_s, passage ? u"KJV"_s : u"Plain text number %1, to be learnt by heart."_s.arg(n)},
                               {u"lastChange"_s, stamp}};
        const QJsonArray tags{QJsonObject{{u"title"_s, passage ? u"Bible"_s : u"Poetry"_s}}};
        const QJsonObject practice{{u"itemId"_s, 1'000'000 + n}, {u"grade"_s, 4},   {u"interval"_s, 6},
                                   {u"repetition"_s, 2},         {u"ease"_s, 2.5},  {u"lastChange"_s, stamp}};
        practices.append(QJsonObject{{u"itemWithTags"_s, QJsonObject{{u"item"_s, item}, {u"tags"_s, tags}}},
                                     {u"practice"_s, practice}});
    }
    QJsonArray graded;
    const QDateTime start(QDate(2023, 1, 2), QTime(8, 0), Qt::UTC);
    for (int n = 0; n < events; ++n) {
        // Event n = 2,500 belongs to item 1,000,500, has grade 5 (2,500 % 6 is 4) and falls 6 days
        // and 500 seconds after the start: n / items counts the passes over the list, three days
        // each, and n % items adds a second per item. The events are thus made in order of time.
        QJsonObject event{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                          {u"itemId"_s, 1'000'000 + n % items},
                          {u"grade"_s, 1 + n % 6},
                          {u"at"_s, start.addSecs(qint64(n / items) * 3 * 86400 + n % items).toString(Qt::ISODateWithMs)}};
        // Recall runs from 0 to 1 in hundredths: n = 3 gives 111 % 101 = 10, so 0.1. Each tenth
        // event goes without one, so the document has events of both shapes.
        if (n % 10 != 9)
            event.insert(u"recall"_s, double((n * 37) % 101) / 100);
        graded.append(event);
    }
    return QJsonDocument(QJsonObject{{u"format"_s, 1},
                                     {u"practices"_s, practices},
                                     {u"events"_s, graded},
                                     {u"settings"_s, QJsonObject{{u"schedule"_s, u"classic"_s}}}})
        .toJson(QJsonDocument::Compact);
}

// The median of `rounds` timings of `step`, in milliseconds.
double medianMs(const std::function<void()> &step)
{
    QList<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        ms.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // Seven rounds leave index 3, the true middle. An even count would give the upper of the two
    // middle values.
    return ms.at(ms.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Qt's test mode moves the standard paths away from the user's own data, so it is set before
    // anything asks for a path.
    QStandardPaths::setTestModeEnabled(true);
    TestServer server;
    QTemporaryDir out;
    if (!server.start() || !out.isValid())
        return 1;
    // This session is for the raw import request only; the client signs in to the same account for
    // itself further down.
    const QNetworkCookie cookie = server.signIn(email);
    const TestServer::Reply imported = server.request("POST", u"user/import"_s, accountDocument(), cookie);
    if (imported.status != 200) {
        std::fprintf(stdout, "the server did not take the account in: %d %s\n", imported.status, imported.body.constData());
        return 1;
    }
    startClient(server.baseUrl());
    // The code has to be requested before latestCode() can find one for this address.
    blockingWait(HttpUser::emailAuthLink(email));
    if (!blockingWait(AuthenticatedService::g().signIn(email, server.latestCode(email))).data)
        return 1;
    // Loading the list here keeps that work out of the timings, and its size is what the report
    // prints as listed.
    const qsizetype listed = blockingWait(PracticeService::g().getAll()).size();

    const QString json = out.filePath(u"account.json"_s);
    const QString csv = out.filePath(u"list.csv"_s);
    bool failed = false;
    // A failure only sets the flag, so the remaining measurements still run; the flag is checked
    // once before the report, and no timings are printed after a failed export.
    const auto exportTo = [&](AccountExport::Format format, const QString &path) {
        const AccountExport::Outcome outcome = blockingWait(AccountExport::write(format, path));
        failed = failed || !outcome.written;
    };
    const double jsonMs = medianMs([&] { exportTo(AccountExport::Format::json, json); });
    QByteArray document;
    // The answer of the last round stays in document: the composing step below works on it without
    // another request, and the event count is taken from it. A round without data leaves it empty.
    const double fetchMs = medianMs([&] { document = blockingWait(HttpUser::exportAll()).data.value_or(QString()).toUtf8(); });
    const double composeMs = medianMs([&] {
        const ExportJson::Composed composed = ExportJson::compose(document, {});
        // A value returned by writeWholeFile() counts as failure, the reverse of the written flag
        // above.
        failed = failed || writeWholeFile(json, composed.text).has_value();
    });
    const double csvMs = medianMs([&] { exportTo(AccountExport::Format::csv, csv); });
    if (failed) {
        std::fprintf(stdout, "an export failed\n");
        return 1;
    }
    // Counted from the server's answer and not taken from the constant, so the report shows how
    // many events really came back.
    const int eventCount = int(QJsonDocument::fromJson(document).object().value(u"events"_s).toArray().size());
    std::fprintf(stdout, "%lld listed items, %d events; medians of %d rounds\n", qint64(listed), eventCount, rounds);
    std::fprintf(stdout, "JSON export end to end: %.0f ms (%.1f MiB)\n", jsonMs, double(QFileInfo(json).size()) / (1 << 20));
    std::fprintf(stdout, "  the server's answer, received as text: %.0f ms\n", fetchMs);
    std::fprintf(stdout, "  composing and writing the file: %.0f ms\n", composeMs);
    std::fprintf(stdout, "CSV export end to end: %.0f ms (%.2f MiB)\n", csvMs, double(QFileInfo(csv).size()) / (1 << 20));
    return 0;
}
