/*
 * Collects request counts and latencies in memory and renders them as Prometheus text.
 * countRequest feeds the two maps, while addCounter and addGauge only store callbacks, which
 * exposition calls at each scrape, in the order they were registered. routeLabel turns a path into
 * the label that keeps requests differing only in their ids in one series.
 */
#include "metrics.h"

#include <QStringList>

namespace {

QByteArray number(double value)
{
    // 17 significant digits are enough for a double to survive the trip through text unchanged.
    return QByteArray::number(value, 'g', 17);
}

// Label values escape backslash, double quote and line feed.
QByteArray labelValue(const QString &value)
{
    QByteArray escaped = value.toUtf8();
    // The backslash goes first: done later, it would double the backslashes that the other two
    // replacements add. The value a"b comes out as "a\"b".
    escaped.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
    return '"' + escaped + '"';
}

void head(QByteArray &out, const QByteArray &name, const QByteArray &help, const QByteArray &type)
{
    out += "# HELP " + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
}

} // namespace

void ServerMetrics::countRequest(const QString &route, int status, double seconds)
{
    ++m_requests[{route, status}];
    Latency &latency = m_latency[route];
    ++latency.count;
    latency.sum += seconds;
    // Only the first bucket that fits is raised: 0.003 s counts in the 0.005 bucket alone. A
    // request of 3 s exceeds the last bound, 2.5, and shows only in count and sum.
    for (std::size_t n = 0; n < latencyBuckets.size(); ++n) {
        if (seconds <= latencyBuckets[n]) {
            ++latency.buckets[n];
            break;
        }
    }
}

void ServerMetrics::addCounter(const QByteArray &name, const QByteArray &help, Reading reading)
{
    m_readers.append({name, help, QByteArrayLiteral("counter"), std::move(reading)});
}

void ServerMetrics::addGauge(const QByteArray &name, const QByteArray &help, Reading reading)
{
    m_readers.append({name, help, QByteArrayLiteral("gauge"), std::move(reading)});
}

QByteArray ServerMetrics::exposition() const
{
    QByteArray out;
    head(out, "kardia_http_requests_total", "Requests answered, by route and status.", "counter");
    for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it) {
        out += "kardia_http_requests_total{route=" + labelValue(it.key().first)
            + ",status=\"" + QByteArray::number(it.key().second) + "\"} " + QByteArray::number(it.value()) + '\n';
    }
    head(out, "kardia_http_request_duration_seconds",
         "Time from a request's arrival to its answer, by route.", "histogram");
    for (auto it = m_latency.cbegin(); it != m_latency.cend(); ++it) {
        const QByteArray route = "route=" + labelValue(it.key());
        quint64 cumulative = 0;
        for (std::size_t n = 0; n < latencyBuckets.size(); ++n) {
            // The format wants each bucket to include all smaller ones, so stored values 2, 0, 1
            // are written as 2, 2, 3.
            cumulative += it->buckets[n];
            out += "kardia_http_request_duration_seconds_bucket{" + route + ",le=\"" + QByteArray::number(latencyBuckets[n])
                + "\"} " + QByteArray::number(cumulative) + '\n';
        }
        // The +Inf bucket must equal the total count; taking it from count includes the requests
        // beyond the last bound.
        out += "kardia_http_request_duration_seconds_bucket{" + route + ",le=\"+Inf\"} "
            + QByteArray::number(it->count) + '\n';
        out += "kardia_http_request_duration_seconds_sum{" + route + "} " + number(it->sum) + '\n';
        out += "kardia_http_request_duration_seconds_count{" + route + "} " + QByteArray::number(it->count) + '\n';
    }
    for (const auto &reader : m_readers) {
        head(out, reader.name, reader.help, reader.type);
        out += reader.name + ' ' + number(reader.reading()) + '\n';
    }
    return out;
}

QString ServerMetrics::routeLabel(const QString &path)
{
    // A leading slash gives an empty first segment, which is no number and so survives the join.
    // Digits too large for 64 bits do not parse and stay as they are.
    QStringList segments = path.split(QLatin1Char('/'));
    for (auto &segment : segments) {
        bool isNumber = false;
        segment.toLongLong(&isNumber);
        if (isNumber)
            segment = QStringLiteral("{id}");
    }
    return segments.join(QLatin1Char('/'));
}
