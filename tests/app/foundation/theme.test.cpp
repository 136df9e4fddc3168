/*
 * Checks that the chosen dark mode survives a restart and that both colour schemes keep enough
 * contrast for reading. A restart is played within one process by closing the containers and
 * building the theme state anew, so a value can only come back through the file. Readability is
 * measured as the ratio of two luminances.
 */
#include "storage/storage.container.h"
#include "theme/theme.h"
#include "theme/theme.service.h"
#include "theme/theme.state.h"

#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear first, then weighted.
// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(QColor c)
{
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, and black with white gives 1.05 / 0.05 = 21.
double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class ThemeTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // A new run: containers read from disk again, a fresh theme state.
    void restart()
    {
        StorageContainer::closeAll();
        gi.reset();
        gi.registerSingleton(std::make_unique<ThemeState>(nullptr));
        ThemeService::init();
    }

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_DATA_HOME", m_home.path().toUtf8()); }

    void darkModeSurvivesRestart()
    {
        restart();
        QCOMPARE(ThemeState::g().isDarkMode(), false);
        StorageContainer::flush();
        // Nothing is written until the user chooses.
        QVERIFY(!StorageContainer::open(QStringLiteral("theme"))->hasData(QStringLiteral("isDarkMode")));

        QSignalSpy changed(&ThemeState::g(), &ThemeState::isDarkModeChanged);
        ThemeService::setIsDarkMode(true);
        QCOMPARE(changed.size(), 1);

        // No flush() comes before this, so closing the containers has to save the choice.
        restart();
        QCOMPARE(ThemeState::g().isDarkMode(), true);
        // False is also the starting value, so this step has meaning only because true was stored
        // before it.
        ThemeService::setIsDarkMode(false);
        restart();
        QCOMPARE(ThemeState::g().isDarkMode(), false);
    }

    // Text roles must stay readable on their backgrounds in both schemes.
    void schemesAreReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void schemesAreReadable()
    {
        QFETCH(bool, dark);
        const ColorScheme s = dark ? darkTheme() : lightTheme();
        QVERIFY(contrast(s.primary, s.onPrimary) >= 4.5);
        QVERIFY(contrast(s.secondary, s.onSecondary) >= 4.5);
        QVERIFY(contrast(s.error, s.onError) >= 4.5);
        QVERIFY(contrast(s.surface, s.onSurface) >= 7);
        QVERIFY(contrast(s.surfaceContainerHighest, s.onSurfaceVariant) >= 4.5);
        // Checks both ways: the dark surface must lie below 0.2 and the light one must not.
        QCOMPARE(luminance(s.surface) < 0.2, dark);
        // The primary colour keeps the seed's blue hue.
        QVERIFY(std::abs(s.primary.hslHueF() * 360 - seedColor.hslHueF() * 360) < 20);
    }
};

QTEST_GUILESS_MAIN(ThemeTest)
#include "theme.test.moc"
