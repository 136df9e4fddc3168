#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <functional>

// What an operator's Prometheus scrapes: requests by route and status with
// a latency histogram, kept here, and readings taken from the rest of the
// server at scrape time (counters and gauges it registers).
class ServerMetrics
{
public:
    using Reading = std::function<double()>;

    // Upper bounds of the latency buckets, in seconds.
    static constexpr std::array<double, 12> latencyBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                              0.05,   0.1,   0.25,   0.5,   1.0,  2.5};

    // route is the route's pattern (ids replaced), never a raw path, so the
    // number of series stays bounded.
    void countRequest(const QString &route, int status, double seconds);

    void addCounter(const QByteArray &name, const QByteArray &help, Reading reading);
    void addGauge(const QByteArray &name, const QByteArray &help, Reading reading);

    // The text exposition format, version 0.0.4.
    QByteArray exposition() const;

    // "/item/getByTag/{id}" for "/item/getByTag/12": the label of a path a
    // route matched.
    static QString routeLabel(const QString &path);

private:
    struct Latency
    {
        std::array<quint64, latencyBuckets.size()> buckets{}; // not cumulative
        quint64 count = 0;
        double sum = 0;
    };
    struct Reader
    {
        QByteArray name;
        QByteArray help;
        QByteArray type;
        Reading reading;
    };

    QMap<std::pair<QString, int>, quint64> m_requests;
    QMap<QString, Latency> m_latency;
    QList<Reader> m_readers;
};
