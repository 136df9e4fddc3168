// Listening as an MPRIS2 player on a private session bus (the test runs under
// dbus-run-session), driven and read by the real client playerctl: the
// metadata, play-pause, next, previous, status and its change signal, Raise,
// and the player leaving the bus when listening ends. Speech and playback are
// doubles; the bus and the client are real.
#include "db.fixture.h"
#include "fake_audio_player.h"
#include "fake_text_to_speech.h"
#include "log_capture.h"
#include "shell.fixture.h"

#include "platform/platform.factory.h"
#include "services/due.listening.h"
#include "services/mpris.player.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

struct Answer
{
    int status = -1;
    QString out;
};

// Runs playerctl while this process goes on answering on the bus.
Answer playerctl(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral("playerctl"), arguments);
    if (!finished.wait(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

Answer ofKardia(const QStringList &arguments)
{
    return playerctl(QStringList{QStringLiteral("--player=kardia")} + arguments);
}

bool kardiaListed()
{
    return playerctl({QStringLiteral("-l")}).out.split(QLatin1Char('\n')).contains(QStringLiteral("kardia"));
}

// A method call by another process; null when it failed.
QString busCall(const QStringList &call)
{
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral("dbus-send"), QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                                           QStringLiteral("--dest=org.mpris.MediaPlayer2.kardia"),
                                                           QStringLiteral("/org/mpris/MediaPlayer2")}
                                                   + call);
    if (!finished.wait(20000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()) + QLatin1Char(' ');
}

bool nameOnBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(QString::fromLatin1(MprisPlayer::serviceName));
}

ListeningTrack track(qint64 id, QStringList tags)
{
    return {id, QStringLiteral("Psalm %1").arg(id), QStringLiteral("Text %1").arg(id), std::move(tags)};
}

} // namespace

class MprisPlayerTest : public QObject
{
    Q_OBJECT

    DueListening &listening() { return DueListening::g(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
        blockingWait(initDatabase());
    }

    void init()
    {
        startShell();
        startRun();
        gi.registerSingleton(std::make_unique<PlatformFactory<TextToSpeech>>([] {
            return std::make_unique<FakeTextToSpeech>();
        }));
        gi.registerSingleton(std::make_unique<PlatformFactory<AudioPlayer>>([] {
            return std::make_unique<FakeAudioPlayer>();
        }));
        // The pause between items never ends by itself here.
        auto &made = gi.registerSingleton(std::make_unique<DueListening>(1h));
        gi.registerSingleton(std::make_unique<MprisPlayer>(made));
    }

    void cleanupTestCase()
    {
        gi.reset();
        closeDatabase();
    }

    // Nothing on the bus until listening starts; then playerctl finds it,
    // reads it and drives it; after stop the name is gone.
    void playerctlDrivesListening()
    {
        QVERIFY(!nameOnBus());
        QVERIFY(!kardiaListed());

        listening().start({track(23, {"Comfort", "Psalms"}), track(24, {}), track(91, {"Psalms"})});
        QVERIFY(MprisPlayer::g().onBus());
        QVERIFY(kardiaListed());

        QCOMPARE(ofKardia({"metadata", "xesam:title"}).out, QStringLiteral("Psalm 23"));
        QCOMPARE(ofKardia({"metadata", "xesam:artist"}).out, QStringLiteral("Comfort, Psalms"));
        QCOMPARE(ofKardia({"metadata", "xesam:trackNumber"}).out, QStringLiteral("1"));
        // An object path, which playerctl prints quoted.
        QCOMPARE(ofKardia({"metadata", "mpris:trackid"}).out, QStringLiteral("'/org/kardia/item/23'"));
        QCOMPARE(ofKardia({"status"}).out, QStringLiteral("Playing"));

        // A client that follows the status hears each change (PropertiesChanged).
        QProcess follower;
        // Line by line: into a pipe playerctl would hold its lines back.
        follower.start(QStringLiteral("stdbuf"), {"-oL", "playerctl", "--player=kardia", "--follow", "status"});
        QVERIFY(follower.waitForStarted());
        // What it printed so far (QTRY evaluates more than once); first the
        // status as it stands, once it is listening.
        QString heard;
        const auto hear = [&] { return heard += QString::fromUtf8(follower.readAll()); };
        QTRY_COMPARE_WITH_TIMEOUT(hear(), QStringLiteral("Playing\n"), 20000);

        QCOMPARE(ofKardia({"play-pause"}).status, 0);
        QTRY_COMPARE(listening().state(), DueListening::State::paused);
        QCOMPARE(ofKardia({"status"}).out, QStringLiteral("Paused"));
        QTRY_VERIFY_WITH_TIMEOUT(hear().endsWith(QLatin1String("Paused\n")), 20000);
        QCOMPARE(ofKardia({"play"}).status, 0);
        QTRY_COMPARE(listening().state(), DueListening::State::playing);
        QTRY_VERIFY_WITH_TIMEOUT(hear().endsWith(QLatin1String("Paused\nPlaying\n")), 20000);
        follower.kill();
        follower.waitForFinished();

        QCOMPARE(ofKardia({"next"}).status, 0);
        QTRY_COMPARE(listening().index(), 1);
        QCOMPARE(ofKardia({"metadata", "xesam:title"}).out, QStringLiteral("Psalm 24"));
        QCOMPARE(ofKardia({"metadata", "xesam:trackNumber"}).out, QStringLiteral("2"));
        QCOMPARE(ofKardia({"metadata", "xesam:artist"}).out, QString());
        QCOMPARE(ofKardia({"previous"}).status, 0);
        QTRY_COMPARE(listening().index(), 0);

        QCOMPARE(ofKardia({"stop"}).status, 0);
        QTRY_VERIFY(!listening().active());
        QTRY_VERIFY(!nameOnBus());
        QVERIFY(!kardiaListed());
        QVERIFY(!MprisPlayer::g().onBus());
    }

    // The interfaces as another process reads them (dbus-send): who the
    // player is and what it can do, and Raise answers.
    void identityAndCapabilities()
    {
        listening().start({track(1, {}), track(2, {})});
        const QString root = busCall({"org.freedesktop.DBus.Properties.GetAll", "string:org.mpris.MediaPlayer2"});
        for (const char *expected : {R"("Identity" variant string "Kardia")", R"("DesktopEntry" variant string "kardia")",
                                        R"("CanRaise" variant boolean true)", R"("CanQuit" variant boolean false)",
                                        R"("HasTrackList" variant boolean false)"})
            QVERIFY2(root.simplified().contains(expected), qPrintable(root));
        const QString player = busCall({"org.freedesktop.DBus.Properties.GetAll", "string:org.mpris.MediaPlayer2.Player"});
        for (const char *expected : {R"("CanGoNext" variant boolean true)", R"("CanGoPrevious" variant boolean true)",
                                        R"("CanPlay" variant boolean true)", R"("CanPause" variant boolean true)",
                                        R"("CanControl" variant boolean true)", R"("CanSeek" variant boolean false)",
                                        R"("PlaybackStatus" variant string "Playing")"})
            QVERIFY2(player.simplified().contains(expected), qPrintable(player));
        listening().next();
        QVERIFY(busCall({"org.freedesktop.DBus.Properties.Get", "string:org.mpris.MediaPlayer2.Player",
                         "string:CanGoNext"}).contains(QLatin1String("boolean false")));
        QVERIFY(!busCall({"org.mpris.MediaPlayer2.Raise"}).isNull());
        listening().stop();
    }

    // Without a session bus listening goes on, and the log says so once.
    void noBusListensAnyway()
    {
        gi.reset();
        startShell();
        gi.registerSingleton(std::make_unique<PlatformFactory<TextToSpeech>>([] {
            return std::make_unique<FakeTextToSpeech>();
        }));
        auto &made = gi.registerSingleton(std::make_unique<DueListening>(1h));
        LogCapture lines;
        gi.registerSingleton(std::make_unique<MprisPlayer>(made, [] {
            return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
        }));
        made.start({track(1, {}), track(2, {})});
        made.next();
        made.pause();
        QVERIFY(made.active());
        QVERIFY(!MprisPlayer::g().onBus());
        QCOMPARE(lines.messages().filter(QStringLiteral("media controls: no session bus")).size(), 1);
    }
};

QTEST_MAIN(MprisPlayerTest)
#include "mpris.player.test.moc"
