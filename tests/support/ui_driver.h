#pragma once

#include "services/authenticated.service.h"
#include "services/nav.service.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

// Drives the application's window as a user would: finds visible items by
// objectName, clicks their centres, types keys, waits for pages to stop
// moving, and saves screenshots.
class UiDriver
{
public:
    explicit UiDriver(QString shotsDir = {}) : m_shots(std::move(shotsDir))
    {
        if (!m_shots.isEmpty())
            QDir().mkpath(m_shots);
    }

    void attach(QQmlApplicationEngine *engine) { m_engine = engine; }

    // The application's window, loaded, attached and shown; none when it did
    // not come up.
    std::unique_ptr<QQmlApplicationEngine> openWindow()
    {
        auto engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->load(QUrl(QStringLiteral("qrc:/Kardia/qml/Main.qml")));
        if (engine->rootObjects().isEmpty())
            return nullptr;
        attach(engine.get());
        if (!QTest::qWaitForWindowExposed(window()))
            return nullptr;
        return engine;
    }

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

    // Whether a visible item (a tooltip's label, say) shows exactly `text`.
    bool showsText(const QString &text) const
    {
        QQuickItem *top = window()->contentItem();
        while (top->parentItem())
            top = top->parentItem();
        std::function<bool(QQuickItem *)> visit = [&](QQuickItem *node) {
            if (!node->isVisible())
                return false;
            if (node->property("text").toString() == text)
                return true;
            const QList<QQuickItem *> children = node->childItems();
            return std::any_of(children.begin(), children.end(), visit);
        };
        return visit(top);
    }

    // Signs in through the sign-in views; `codeOf` reads the code once sent.
    bool signIn(const QString &email, const std::function<QString()> &codeOf) const
    {
        if (!waitForRoute(QStringLiteral("/loginScreen")) || !typeInto(QStringLiteral("emailField"), email))
            return false;
        QTest::keyClick(window(), Qt::Key_Return);
        if (!waitForRoute(QStringLiteral("/loginCodeScreen"))
            || !QTest::qWaitFor([&] { return !codeOf().isEmpty(); }, 10000)
            || !typeInto(QStringLiteral("codeField"), codeOf()))
            return false;
        return QTest::qWaitFor([] { return AuthenticatedService::g().isAuthenticated(); }, 10000)
            && waitForRoute(QStringLiteral("/rootScreen"));
    }

    QString textOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }

    bool isEnabled(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isEnabled();
    }

    bool click(const QString &name) const
    {
        QQuickItem *target = item(name);
        if (!target || !target->isEnabled())
            return false;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
        return true;
    }

    void typeText(const QString &text) const
    {
        for (QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

    // Into an InputTextField (its inner field takes the keys).
    bool typeInto(const QString &fieldName, const QString &text) const
    {
        QQuickItem *input = item(fieldName);
        auto *field = input ? input->property("field").value<QQuickItem *>() : nullptr;
        if (!field)
            return false;
        field->forceActiveFocus();
        typeText(text);
        return true;
    }

    // Until no page is moving and the window has drawn what it shows.
    bool settle() const
    {
        if (!QTest::qWaitFor([this] { return !anyStackBusy(window()->contentItem()); }, 10000))
            return false;
        if (!QTest::qWaitFor([this] {
                QQuickItem *view = item(QStringLiteral("appView"));
                return view && view->opacity() == 1.0; // the theme has faded in
            }, 5000))
            return false;
        QSignalSpy swapped(window(), &QQuickWindow::frameSwapped);
        window()->update();
        return swapped.wait(5000);
    }

    bool waitForRoute(const QString &route, int timeoutMs = 15000) const
    {
        return QTest::qWaitFor([&] { return NavService::g().navigator()->topRoute() == route; }, timeoutMs) && settle();
    }

    template<typename T>
    T *waitForTop(int timeoutMs = 15000) const
    {
        QTest::qWaitFor([] { return qobject_cast<T *>(NavService::g().navigator()->top()); }, timeoutMs);
        settle();
        return qobject_cast<T *>(NavService::g().navigator()->top());
    }

    // The keyboard focus is inside the view of the screen on top, so keys
    // reach it without a click first.
    bool focusIsOnTopScreen() const
    {
        QObject *top = NavService::g().navigator()->top();
        for (QQuickItem *node = window()->activeFocusItem(); node; node = node->parentItem()) {
            if (node->property("screen").value<QObject *>() == top)
                return true;
        }
        return false;
    }

    bool waitForItem(const QString &name, int timeoutMs = 15000) const
    {
        return QTest::qWaitFor([&] { return item(name) != nullptr; }, timeoutMs);
    }

    // At the window's size, and with wide set once more at 1280×800, where a
    // wide window must keep its lines readable.
    bool shot(const QString &name, bool wide = false) const
    {
        if (m_shots.isEmpty())
            return true;
        const QSize size = window()->size();
        QList<QSize> sizes{size};
        if (wide)
            sizes.append(QSize(1280, 800));
        for (const QSize &at : sizes) {
            if (window()->size() != at) {
                window()->resize(at);
                settle();
            }
            const QImage image = window()->grabWindow();
            const QString suffix = at == size ? QString() : QStringLiteral("-wide");
            if (image.isNull() || !image.save(m_shots + QLatin1Char('/') + name + suffix + QStringLiteral(".png")))
                return false;
        }
        if (window()->size() != size) {
            window()->resize(size);
            settle();
        }
        return true;
    }

private:
    static bool anyStackBusy(QQuickItem *item)
    {
        if (item->inherits("QQuickStackView") && item->property("busy").toBool())
            return true;
        const auto children = item->childItems();
        return std::any_of(children.begin(), children.end(), anyStackBusy);
    }

    QQmlApplicationEngine *m_engine = nullptr;
    QString m_shots;
};
