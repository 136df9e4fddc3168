/*
 * Loads a small QML caller around InputTextField and checks the control from outside, through
 * properties, object names and accessibility values. Each test or data row builds its own tree
 * from the same source, while the engine is shared. That engine needs the theme singleton and the
 * import path from initTestCase() before anything is loaded.
 */
#include "theme/theme.state.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML module has to be pulled in by name, or the import in the caller fails.
// The macro must stand outside any namespace.
Q_IMPORT_QML_PLUGIN(KardiaPlugin)

namespace {

// A caller of InputTextField that binds `interacted` to a flag of its own.
const QByteArray caller = R"(
import QtQuick
import Kardia

Item {
    property bool submitted: false
    property string error: "Enter a valid code"
    InputTextField {
        objectName: "input"
        interacted: parent.submitted
        errorText: parent.error
    }
}
)";

} // namespace

// Shared controls, loaded offscreen.
class WidgetsTest : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;

    // Gives the caller of load() sole ownership of a fresh tree, so one row's edits cannot reach
    // the next. On a QML error it returns null and prints the reasons.
    std::unique_ptr<QObject> load()
    {
        QQmlComponent component(&m_engine);
        // The source comes from memory; the URL gives error messages a file name.
        component.setData(caller, QUrl(QStringLiteral("caller.qml")));
        std::unique_ptr<QObject> root(component.create());
        if (!root)
            qWarning() << component.errors();
        return root;
    }

    // Attached values such as Accessible.ignored cannot be read with property(), so they are
    // evaluated as an expression in the item's own QML context. The item must therefore have been
    // created by QML.
    static QVariant attached(QObject *item, const QString &expression)
    {
        QQmlExpression evaluated(qmlContext(item), item, expression);
        return evaluated.evaluate();
    }

private Q_SLOTS:
    void initTestCase()
    {
        gi.registerSingleton(std::make_unique<ThemeState>(nullptr)); // the colours follow it
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }

    // The message shows once the user edited the field or the caller says so;
    // a hidden message is neither drawn nor read out.
    void inputTextFieldError_data()
    {
        QTest::addColumn<bool>("submitted");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("shown");
        const QString message = QStringLiteral("Enter a valid code");
        QTest::newRow("untouched") << false << false << message << false;
        QTest::newRow("edited") << false << true << message << true;
        QTest::newRow("caller says so") << true << false << message << true;
        // An edit alone is not enough: without an error text there is nothing to show, and the
        // item stays hidden.
        QTest::newRow("edited, no error") << false << true << QString() << false;
    }
    void inputTextFieldError()
    {
        QFETCH(bool, submitted);
        QFETCH(bool, edited);
        QFETCH(QString, error);
        QFETCH(bool, shown);
        auto root = load();
        QVERIFY(root);
        root->setProperty("submitted", submitted);
        root->setProperty("error", error);
        auto *input = root->findChild<QQuickItem *>(QStringLiteral("input"));
        QVERIFY(input);
        // Emits the signal that typing would send. Setting the text from code would not do, as
        // textEdited is sent for user edits only.
        if (edited)
            QVERIFY(QMetaObject::invokeMethod(input->property("field").value<QObject *>(), "textEdited"));

        auto *errorText = input->findChild<QQuickItem *>(QStringLiteral("errorText"));
        QVERIFY(errorText);
        QCOMPARE(errorText->isVisible(), shown);
        QCOMPARE(attached(errorText, QStringLiteral("Accessible.ignored")).toBool(), !shown);
        // The description is read from the inner field, which has the focus, and must be empty
        // while the message is hidden.
        QCOMPARE(attached(input->property("field").value<QObject *>(), QStringLiteral("Accessible.description")).toString(),
                 shown ? error : QString());
    }

    // Editing the field leaves the caller's binding of `interacted` in place.
    void inputTextFieldKeepsCallerBinding()
    {
        auto root = load();
        QVERIFY(root);
        auto *input = root->findChild<QQuickItem *>(QStringLiteral("input"));
        QVERIFY(QMetaObject::invokeMethod(input->property("field").value<QObject *>(), "textEdited"));
        root->setProperty("submitted", true);
        QCOMPARE(input->property("interacted").toBool(), true);
        root->setProperty("submitted", false);
        QCOMPARE(input->property("interacted").toBool(), false);
    }
};

QTEST_MAIN(WidgetsTest)
#include "widgets.test.moc"
