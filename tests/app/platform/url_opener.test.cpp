// Which links the opener hands to the browser. Only refused links reach the
// desktop opener here, so no browser starts.
#include "fake_audio_recorder.h"
#include "fake_url_opener.h"
#include "log_capture.h"

#include "platform/desktop.url.opener.h"
#include "platform/platform.factory.h"
#include "platform/platform.h"
#include "platform/pocketsphinx.recognizer.h"
#include "platform/qt.audio.player.h"
#include "platform/qt.audio.recorder.h"
#include "platform/qt.text.to.speech.h"

#include <QTest>

// Checks the rule for web links, first through the static UrlOpener::isOpenable() and then through
// a real DesktopUrlOpener that must refuse. Each function ending in _data fills a table, and QTest
// runs the slot of the same name once for each row. The last test works on the global registry gi,
// so it resets it between its two halves and again at its end.
class UrlOpenerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyWebLinksAreOpenable_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://ebible.org/web/copyright.htm" << true;
        QTest::newRow("http") << "http://www.crosswire.org/sword/" << true;
        // QUrl lower-cases the scheme when it parses a link, so this one counts as https.
        QTest::newRow("upper-case scheme") << "HTTPS://example.org/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("mailto") << "mailto:someone@example.org" << false;
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false;
        QTest::newRow("custom scheme") << "steam://run/1" << false;
        QTest::newRow("relative") << "copyright.htm" << false;
        // The scheme is right but the host is empty: a check of the scheme alone would let this
        // link through.
        QTest::newRow("no host") << "http:///path" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebLinksAreOpenable()
    {
        QFETCH(QString, link);
        QFETCH(bool, openable);
        QCOMPARE(UrlOpener::isOpenable(QUrl(link)), openable);
    }

    void desktopOpenerRefusesAndLogsTheScheme_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("file") << "file:///home/user/secret.txt" << "file";
        // QUrl takes all that follows the colon as the path, so the last check of the test looks
        // for alert(document.cookie) in the log.
        QTest::newRow("javascript") << "javascript:alert(document.cookie)" << "javascript";
    }
    void desktopOpenerRefusesAndLogsTheScheme()
    {
        QFETCH(QString, link);
        QFETCH(QString, scheme);
        // Must exist before open() is called, or the refusal would be logged unseen.
        LogCapture log;
        DesktopUrlOpener opener;
        QVERIFY(!opener.open(QUrl(link)));
        QVERIFY(log.has(QStringLiteral("url opener: refused a link with the scheme \"%1\"").arg(scheme)));
        // The link itself may carry a path or a script: it stays out of the log.
        QVERIFY(!log.lines().join(u'\n').contains(QUrl(link).path()));
    }

    // Start-up registers the Qt implementations; tests put doubles in their place.
    void registryHandsOutWhatWasRegistered()
    {
        registerPlatformServices();
        // The cast gives null for any other implementation, so this tests the class and not just
        // that something is registered.
        QVERIFY(dynamic_cast<DesktopUrlOpener *>(&UrlOpener::g()));
        QVERIFY(dynamic_cast<QtAudioRecorder *>(&AudioRecorder::g()));
        // make() hands over an owning pointer that lives only to the end of this statement, long
        // enough for the cast.
        QVERIFY(dynamic_cast<QtAudioPlayer *>(PlatformFactory<AudioPlayer>::g().make().get()));
        QVERIFY(dynamic_cast<QtTextToSpeech *>(PlatformFactory<TextToSpeech>::g().make().get()));
        QVERIFY(dynamic_cast<PocketSphinxRecognizer *>(&SpeechRecognizer::g()));
        gi.reset();

        auto &opener = gi.registerSingleton<UrlOpener>(std::make_unique<FakeUrlOpener>());
        auto &recorder = gi.registerSingleton<AudioRecorder>(std::make_unique<FakeAudioRecorder>());
        // Compares addresses: g() has to return the very object that was registered, not another
        // of the same class.
        QCOMPARE(&UrlOpener::g(), &opener);
        QCOMPARE(&AudioRecorder::g(), &recorder);
        gi.reset();
    }
};

QTEST_MAIN(UrlOpenerTest)
#include "url_opener.test.moc"
