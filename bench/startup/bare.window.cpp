// The yardstick for start-up time and memory: a bare Qt Quick Controls
// window in the Material style, the same size as the application's.
//   bare-window startup   prints "first frame" after its first frame, then quits
//   bare-window memory    prints "peak memory: N kB" a second after its first frame
#include "peak.memory.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool memory = app.arguments().value(1) == QStringLiteral("memory");
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1024
    height: 768
    visible: true
    title: "Bare"
    header: ToolBar { Label { text: "Bare window"; anchors.centerIn: parent } }
    Button { anchors.centerIn: parent; text: "Continue" }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [memory] {
        static bool seen = false;
        if (seen)
            return;
        seen = true;
        if (!memory) {
            std::puts("first frame");
            std::fflush(stdout);
            QCoreApplication::quit();
            return;
        }
        QTimer::singleShot(1000, [] {
            std::printf("peak memory: %lld kB\n", peakMemoryKb());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }, Qt::QueuedConnection);
    return QGuiApplication::exec();
}
