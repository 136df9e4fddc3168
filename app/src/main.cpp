#include "my.app.h"
#include "platform/platform.h"
#include "services/service.registry.h"
#include "services/storage.container.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(KardiaPlugin)

namespace {

// The window of a failed start-up ends the application when closed; without
// one there is nothing to wait for.
QCoro::Task<> startUp(QQmlApplicationEngine &engine, bool &failed)
{
    if (co_await startApplication(engine, QUrl(QStringLiteral("qrc:/Kardia/qml/Main.qml"))))
        co_return;
    failed = true;
    if (QGuiApplication::topLevelWindows().isEmpty())
        QCoreApplication::exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("kardia"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kardia"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerPlatformServices();

    int status = 0;
    bool failed = false;
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/")); // the Kardia module lives in the resources
        QTimer::singleShot(0, &app, [&engine, &failed] { startUp(engine, failed); });
        status = QGuiApplication::exec();
    }
    // Services go before the application object; the last settings reach the disk.
    gi.reset();
    StorageContainer::flush();
    return failed ? 1 : status;
}
