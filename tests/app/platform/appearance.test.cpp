// Following the desktop's light or dark preference through the XDG desktop
// portal, on a private bus with a small portal written for the test.
#include "log_capture.h"

#include "platform/portal.appearance.h"
#include "storage/storage.container.h"
#include "theme/theme.service.h"
#include "theme/theme.state.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's Settings interface with ReadOne (current portals) or only the
// older Read, whose answer is wrapped once more.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint scheme = 0;
    bool hasReadOne = true;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &group, const QString &key)
    {
        if (!hasReadOne)
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
        return value(group, key);
    }
    QDBusVariant Read(const QString &group, const QString &key)
    {
        return QDBusVariant(QVariant::fromValue(value(group, key)));
    }

private:
    QDBusVariant value(const QString &group, const QString &key) const
    {
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(scheme);
        return QDBusVariant(QString());
    }
};

} // namespace

class AppearanceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QProcess m_daemon;
    QString m_address;
    FakePortal m_portal;
    QString m_portalConnection;
    int m_connections = 0;

    QDBusConnection connect()
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("c%1").arg(++m_connections));
    }

    // A new run of the app on the bus: containers read from disk again.
    void startApp()
    {
        StorageContainer::closeAll();
        gi.reset();
        gi.registerSingleton(std::make_unique<ThemeState>(nullptr));
        gi.registerSingleton<SystemAppearance>(std::make_unique<PortalAppearance>(connect()));
        ThemeService::init();
    }

    void setScheme(uint scheme)
    {
        m_portal.scheme = scheme;
        QDBusMessage changed = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(scheme));
        QVERIFY(QDBusConnection(m_portalConnection).send(changed));
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--print-address=1")});
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QDBusConnection portal = connect();
        m_portalConnection = portal.name();
        QVERIFY(portal.registerObject(portalPath, &m_portal, QDBusConnection::ExportAllSlots));
        QVERIFY(portal.registerService(portalService));
    }

    void cleanupTestCase()
    {
        gi.reset();
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    // Following, the desktop decides while it states a preference; the
    // user's own flag stays as set and decides again when following ends.
    void followsTheDesktopWhileAsked()
    {
        m_portal.scheme = 1;
        startApp();
        ThemeService::setIsDarkMode(false);
        QTRY_VERIFY(ThemeService::systemPreferenceKnown());
        QCOMPARE(ThemeState::g().isDarkMode(), false); // not following yet

        ThemeService::setFollowsSystem(true);
        QCOMPARE(ThemeState::g().isDarkMode(), true);
        setScheme(2);
        QTRY_COMPARE(ThemeState::g().isDarkMode(), false);
        setScheme(1);
        QTRY_COMPARE(ThemeState::g().isDarkMode(), true);
        setScheme(0); // no preference: the user's flag
        QTRY_VERIFY(!ThemeService::systemPreferenceKnown());
        QCOMPARE(ThemeState::g().isDarkMode(), false);

        // Kept across runs, the flag untouched.
        setScheme(1);
        StorageContainer::flush();
        startApp();
        QVERIFY(ThemeService::followsSystem());
        QTRY_COMPARE(ThemeState::g().isDarkMode(), true);
        ThemeService::setFollowsSystem(false);
        QCOMPARE(ThemeState::g().isDarkMode(), false);
        QCOMPARE(StorageContainer::open(QStringLiteral("theme"))->read(QStringLiteral("isDarkMode")), QJsonValue(false));
    }

    // An older portal without ReadOne answers through Read.
    void readsAnOlderPortal()
    {
        m_portal.hasReadOne = false;
        m_portal.scheme = 1;
        startApp();
        QTRY_VERIFY(ThemeService::systemPreferenceKnown());
        QCOMPARE(SystemAppearance::g().prefersDark(), std::optional<bool>(true));
        m_portal.hasReadOne = true;
    }

    // No portal on the bus, or no bus: the user's flag, and a line in the log.
    void withoutAPortalTheFlagHolds()
    {
        LogCapture log;
        QDBusConnection(m_portalConnection).unregisterService(portalService);
        PortalAppearance missing(connect());
        QTRY_VERIFY(log.lines().join('\n').contains(QStringLiteral("the desktop portal did not answer")));
        QCOMPARE(missing.prefersDark(), std::nullopt);
        QVERIFY(QDBusConnection(m_portalConnection).registerService(portalService));

        PortalAppearance busless(QDBusConnection(QStringLiteral("never connected")));
        QVERIFY(log.lines().join('\n').contains(QStringLiteral("no session bus")));
        QCOMPARE(busless.prefersDark(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(AppearanceTest)
#include "appearance.test.moc"
