#include "grade.undo.h"

#include "globals/dev.global.h"
#include "nav.service.h"
#include "practice.service.h"

#include <QPointer>
#include <utility>

namespace {

Navigator *appNavigator()
{
    return gi.isRegistered<NavService>() ? NavService::g().navigator() : nullptr;
}

} // namespace

GradeUndo::GradeUndo(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(shownFor);
    connect(&m_timer, &QTimer::timeout, this, &GradeUndo::withdraw);
}

void GradeUndo::offer(GradedPractice graded, const QString &modeLabel)
{
    m_graded = std::move(graded);
    m_timer.start();
    if (Navigator *navigator = appNavigator())
        navigator->offerUndo(QStringLiteral("Graded: ") + modeLabel, [this] { undo(); });
    Q_EMIT pendingChanged();
}

void GradeUndo::withdraw()
{
    m_timer.stop();
    if (Navigator *navigator = appNavigator())
        navigator->withdrawUndo();
    if (std::exchange(m_graded, std::nullopt))
        Q_EMIT pendingChanged();
}

QCoro::Task<bool> GradeUndo::undo()
{
    if (!m_graded)
        co_return false;
    const GradedPractice graded = *m_graded;
    withdraw();
    const QPointer<GradeUndo> alive(this);
    try {
        co_await PracticeService::g().undoPractice(graded);
    } catch (const std::exception &error) {
        const QString message = QStringLiteral("Could not take the grade back: ") + QString::fromUtf8(error.what());
        d(message);
        if (Navigator *navigator = alive ? appNavigator() : nullptr)
            Q_EMIT navigator->snackbarRequested(message);
        co_return false;
    }
    if (alive)
        Q_EMIT undone(graded.itemId());
    co_return true;
}
