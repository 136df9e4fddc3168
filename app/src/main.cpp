#include "globals/dev.global.h"
#include "services/service.helper.h"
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

QCoro::Task<> startUp(QQmlApplicationEngine &engine)
{
    try {
        co_await initCoreServices();
    } catch (const std::exception &error) {
        d(QStringLiteral("start-up failed: %1").arg(QString::fromUtf8(error.what())));
        QCoreApplication::exit(1);
        co_return;
    }
    engine.load(QUrl(QStringLiteral("qrc:/Kardia/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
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

    int status = 0;
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/")); // the Kardia module lives in the resources
        QTimer::singleShot(0, &app, [&engine] { startUp(engine); });
        status = QGuiApplication::exec();
    }
    // Services go before the application object; the last settings reach the disk.
    gi.reset();
    StorageContainer::flush();
    return status;
}
