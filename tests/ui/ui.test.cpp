#include "screens/settings/theme.state.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "services/service.helper.h"
#include "test_server.h"

#include <QCoroTask>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(KardiaPlugin)

namespace {
const QString email = QStringLiteral("ui@example.org");
constexpr int settleMs = 600; // longer than the push/pop and theme transitions
} // namespace

class UiTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QString m_shots;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_engine->rootObjects().first()); }

    // The visible item with that objectName, searched through the visual tree
    // (popups included); the last one found is the topmost screen's.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *top = window()->contentItem();
        while (top->parentItem())
            top = top->parentItem();
        QQuickItem *found = nullptr;
        std::function<void(QQuickItem *)> visit = [&](QQuickItem *node) {
            if (!node->isVisible())
                return;
            if (node->objectName() == name)
                found = node;
            for (QQuickItem *child : node->childItems())
                visit(child);
        };
        visit(top);
        return found;
    }

    QString textOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }

    bool click(const QString &name)
    {
        QQuickItem *target = item(name);
        if (!target || !target->isEnabled())
            return false;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
        return true;
    }

    void typeText(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

    void typeInto(const QString &fieldName, const QString &text)
    {
        QQuickItem *input = item(fieldName);
        QVERIFY2(input, qPrintable(fieldName));
        auto *field = input->property("field").value<QQuickItem *>();
        QVERIFY(field);
        field->forceActiveFocus();
        typeText(text);
    }

    template<typename T>
    bool waitForTop()
    {
        const bool ok = QTest::qWaitFor([] { return qobject_cast<T *>(NavService::g().navigator()->top()); }, 15000);
        QTest::qWait(settleMs);
        return ok;
    }

    void shot(const QString &name)
    {
        const QImage image = window()->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(m_shots + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    void shootRootTabs(const QString &mode)
    {
        for (const QString &tab : {QStringLiteral("Practice"), QStringLiteral("Browse"), QStringLiteral("Partners"),
                                  QStringLiteral("Stats")}) {
            QVERIFY(click(QStringLiteral("tab") + tab));
            QTest::qWait(settleMs);
            shot(QStringLiteral("root-%1-%2").arg(tab.toLower(), mode));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("kardia"));
        QVERIFY(m_server.start());
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively(); // a first run
        m_shots = qEnvironmentVariable("KARDIA_SCREENSHOTS", QDir::currentPath() + QStringLiteral("/screenshots"));
        QDir().mkpath(m_shots);
        qputenv("KARDIA_API_URL", m_server.baseUrl().toString().toUtf8());
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QCoro::waitFor(initCoreServices());
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->load(QUrl(QStringLiteral("qrc:/Kardia/qml/Main.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        window()->resize(480, 860);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

    void signInThroughTheViews()
    {
        QVERIFY(waitForTop<Screen>());
        QCOMPARE(NavService::g().navigator()->topRoute(), QStringLiteral("/loginScreen"));
        shot(QStringLiteral("login-light"));

        // "Continue" does nothing while the field is empty.
        QVERIFY(click(QStringLiteral("continueButton")));
        QTest::qWait(200);
        QCOMPARE(NavService::g().navigator()->topRoute(), QStringLiteral("/loginScreen"));

        typeInto(QStringLiteral("emailField"), email);
        QTest::keyClick(window(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([this] { return NavService::g().navigator()->topRoute() == QStringLiteral("/loginCodeScreen"); }));
        QTest::qWait(settleMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.latestCode(email).isEmpty(), 10000);
        shot(QStringLiteral("code-light"));

        const QString code = m_server.latestCode(email);
        typeInto(QStringLiteral("codeField"), code.left(3));
        QVERIFY(!item(QStringLiteral("verifyButton"))->isEnabled());
        typeText(code.right(1)); // the fourth digit signs in
        QTRY_VERIFY_WITH_TIMEOUT(AuthenticatedService::g().isAuthenticated(), 10000);
        QVERIFY(QTest::qWaitFor([] { return NavService::g().navigator()->topRoute() == QStringLiteral("/rootScreen"); }));
        QCOMPARE(NavService::g().navigator()->depth(), 1);
        QTest::qWait(settleMs);
        shootRootTabs(QStringLiteral("light"));
    }

    void accountAndSettings()
    {
        QVERIFY(click(QStringLiteral("userMenuButton")));
        QTest::qWait(300);
        QVERIFY(click(QStringLiteral("menuProfile")));
        QVERIFY(QTest::qWaitFor([] { return NavService::g().navigator()->topRoute() == QStringLiteral("/accountScreen"); }));
        QTest::qWait(settleMs);
        QVERIFY(item(QStringLiteral("backButton")));
        shot(QStringLiteral("account-light"));
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([] { return NavService::g().navigator()->depth() == 1; }));
        QTest::qWait(settleMs);

        QVERIFY(click(QStringLiteral("userMenuButton")));
        QTest::qWait(300);
        QVERIFY(click(QStringLiteral("menuSettings")));
        QVERIFY(QTest::qWaitFor([] { return NavService::g().navigator()->topRoute() == QStringLiteral("/settingsScreen"); }));
        QTest::qWait(settleMs);
        shot(QStringLiteral("settings-light"));

        QVERIFY(click(QStringLiteral("darkModeSwitch")));
        QTRY_VERIFY(ThemeState::g().isDarkMode());
        QTest::qWait(settleMs);
        // The rebuilt interface still shows the settings screen, now dark.
        QCOMPARE(NavService::g().navigator()->topRoute(), QStringLiteral("/settingsScreen"));
        QVERIFY(item(QStringLiteral("darkModeSwitch"))->property("checked").toBool());
        shot(QStringLiteral("settings-dark"));

        QVERIFY(click(QStringLiteral("userMenuButton")));
        QTest::qWait(300);
        QVERIFY(click(QStringLiteral("menuProfile")));
        QVERIFY(QTest::qWaitFor([] { return NavService::g().navigator()->topRoute() == QStringLiteral("/accountScreen"); }));
        QTest::qWait(settleMs);
        shot(QStringLiteral("account-dark"));
        NavService::g().backUntil();
        QTest::qWait(settleMs);
        shootRootTabs(QStringLiteral("dark"));
    }

    void darkSignInScreensAndLogout()
    {
        QVERIFY(click(QStringLiteral("userMenuButton")));
        QTest::qWait(300);
        QVERIFY(click(QStringLiteral("menuLogout")));
        QVERIFY(QTest::qWaitFor([] { return NavService::g().navigator()->topRoute() == QStringLiteral("/loginScreen"); }));
        QVERIFY(!AuthenticatedService::g().isAuthenticated());
        QTest::qWait(settleMs);
        shot(QStringLiteral("login-dark"));

        typeInto(QStringLiteral("emailField"), email);
        QVERIFY(click(QStringLiteral("continueButton")));
        QVERIFY(QTest::qWaitFor([] { return NavService::g().navigator()->topRoute() == QStringLiteral("/loginCodeScreen"); }));
        QTest::qWait(settleMs);
        shot(QStringLiteral("code-dark"));

        // A wrong code: message, empty field, still on the code screen.
        const QString right = m_server.latestCode(email);
        const QString wrong = right == QStringLiteral("1111") ? QStringLiteral("2222") : QStringLiteral("1111");
        typeInto(QStringLiteral("codeField"), wrong);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("snackbarText")),
                                  wrong + QStringLiteral(" is not correct. Please check it again."), 10000);
        QTRY_COMPARE(textOf(QStringLiteral("codeField")), QString());
        QCOMPARE(NavService::g().navigator()->topRoute(), QStringLiteral("/loginCodeScreen"));
        shot(QStringLiteral("code-wrong-dark"));

        // Back to the sign-in screen with the address still there.
        QVERIFY(click(QStringLiteral("backToEmailButton")));
        QVERIFY(QTest::qWaitFor([] { return NavService::g().navigator()->topRoute() == QStringLiteral("/loginScreen"); }));
        QTest::qWait(settleMs);
        QCOMPARE(textOf(QStringLiteral("emailField")), email);
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        gi.reset();
    }
};

QTEST_MAIN(UiTest)
#include "ui.test.moc"
