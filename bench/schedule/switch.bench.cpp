// A change of schedule on the real kardia-server: "PUT user/settings" for a
// user whose 1,000 listed items have 100,000 grade events between them, each
// answer waiting for every item to be refolded and written in one
// transaction. Rounds alternate adaptive and classic.
#include "filled.server.h"
#include "test_server.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int items = 1'000;
constexpr int events = 100'000;
const QString email = QStringLiteral("bench@example.org");

// Through the server's own stores while it is stopped.
bool fill(const QString &dataDir)
{
    StoppedServer stopped(dataDir, email);
    return fillGradedList(stopped, items, events);
}

void switchHundredThousandEvents(benchmark::State &state)
{
    QTemporaryDir dir;
    TestServer server;
    if (const auto problem = startFilled(server, dir.path(), email, fill)) {
        state.SkipWithError(qPrintable(*problem));
        return;
    }
    const auto cookie = server.signIn(email);
    bool adaptive = false;
    double adaptiveMs = 0;
    double classicMs = 0;
    for (auto _ : state) {
        adaptive = !adaptive;
        QElapsedTimer timer;
        timer.start();
        const auto reply = server.request("PUT", QStringLiteral("user/settings"),
                                          adaptive ? R"({"schedule":"adaptive"})" : R"({"schedule":"classic"})", cookie);
        (adaptive ? adaptiveMs : classicMs) += double(timer.nsecsElapsed()) / 1e6;
        if (reply.status != 200)
            state.SkipWithError("the switch was refused");
    }
    const double rounds = double(state.iterations()) / 2;
    state.counters["toAdaptiveMs"] = adaptiveMs / rounds;
    state.counters["toClassicMs"] = classicMs / rounds;
}
BENCHMARK(switchHundredThousandEvents)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace
