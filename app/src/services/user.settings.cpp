/*
 * Serves the user's settings as one JSON document and sends changes through the outbox. document()
 * prefers the newest waiting change to m_known, the last document read from the state file or
 * received from the server, and the typed readers work from what it returns. open() fills m_known
 * from the state file, then refresh() asks the server; a delivered change updates both memory and
 * file. changed() tells listeners to read again. The static current() reads through s_live, the
 * instance made last.
 */
#include "user.settings.h"

#include "db/known.settings.h"
#include "db/outbox.h"
#include "db/user.store.h"
#include "globals/dev.global.h"
#include "http/http.helper.h"
#include "outbox.service.h"

#include <QJsonDocument>

#include <algorithm>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace {

const QString dailyGoalKey = QStringLiteral("dailyGoal");

bool offered(int goal)
{
    return std::find(UserSettings::dailyGoals.cbegin(), UserSettings::dailyGoals.cend(), goal)
        != UserSettings::dailyGoals.cend();
}

QJsonObject objectOf(const QString &text)
{
    // Unreadable text, or JSON that is not an object, gives an empty object instead of an error.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

UserSettings::UserSettings(QObject *parent, OutboxService *outbox)
    : QObject(parent)
    , m_outbox(outbox ? outbox : (gi.isRegistered<OutboxService>() ? &OutboxService::g() : nullptr))
{
    s_live = this;
    if (!m_outbox)
        return;
    connect(m_outbox, &OutboxService::opened, this, &UserSettings::open);
    connect(m_outbox, &OutboxService::statusChanged, this, &UserSettings::changed);
    connect(m_outbox, &OutboxService::delivered, this, [this](const OutboxEntry &entry, const QString &answer) {
        if (entry.kind != ChangeKind::settings)
            return;
        // The server's answer, not the body that was sent, becomes the known document.
        const QJsonObject stored = objectOf(answer);
        setKnown(stored);
        // Not awaited: keep() holds its own share of the state and copy of the document, and logs
        // a failed write itself.
        keep(m_outbox->heldState(), stored);
    });
    open();
}

UserSettings::UserSettings(QJsonObject document)
    : m_known(std::move(document))
{
    s_live = this;
}

QJsonObject UserSettings::document() const
{
    if (m_outbox) {
        // Searched from the newest back: change() queues whole documents, so the last one already
        // includes the earlier changes.
        const QList<OutboxEntry> &waiting = m_outbox->waitingNow();
        for (auto it = waiting.crbegin(); it != waiting.crend(); ++it) {
            if (it->kind == ChangeKind::settings)
                return objectOf(it->body);
        }
    }
    return m_known;
}

UserSettings::~UserSettings()
{
    // A later instance may have taken the place, and its pointer must stay.
    if (s_live == this)
        s_live = nullptr;
}

ScheduleChoice UserSettings::current()
{
    return s_live ? s_live->choice() : ScheduleChoice();
}

ScheduleChoice UserSettings::choice() const
{
    try {
        return ScheduleChoice::fromJson(document(), {});
    } catch (const ScheduleChoiceError &error) {
        d(u"the settings' schedule is unreadable: "_s + error.reason());
        return {};
    }
}

int UserSettings::dailyGoal() const
{
    return dailyGoalOf(document());
}

int UserSettings::dailyGoalOf(const QJsonObject &settings)
{
    // A missing goal takes the default silently; one that is present but unusable is logged as
    // well.
    const QJsonValue goal = settings.value(dailyGoalKey);
    if (goal.isUndefined())
        return defaultDailyGoal;
    // Whole numbers only: 10.5 is not 10.
    if (!goal.isDouble() || goal.toDouble() != goal.toInt() || !offered(goal.toInt())) {
        d(u"the settings' daily goal is not one offered, so it is "_s + QString::number(defaultDailyGoal));
        return defaultDailyGoal;
    }
    return goal.toInt();
}

QCoro::Task<> UserSettings::change(QJsonObject members)
{
    if (!m_outbox)
        throw std::runtime_error("your settings cannot be saved on this computer now");
    // Members are laid over the full current document: {a: 1, b: 2} changed by {b: 3} queues {a:
    // 1, b: 3}. Queuing only the new members would make document() lose the others while the
    // change waits.
    QJsonObject settings = document();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it)
        settings.insert(it.key(), it.value());
    const QPointer<UserSettings> alive(this);
    co_await m_outbox->enqueue(ChangeKind::settings, 0,
                               QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact)));
    if (alive)
        Q_EMIT changed();
}

QCoro::Task<> UserSettings::change(bool adaptive, double targetRecall)
{
    // The recall is held within its limits before rounding: 0.876 becomes 87.6, then 88, then 0.88
    // where the limits allow it.
    ScheduleChoice choice;
    choice.kind = adaptive ? ScheduleChoice::Kind::adaptive : ScheduleChoice::Kind::classic;
    // Whole percent, as the setting is shown.
    choice.targetRecall = std::round(std::clamp(targetRecall, ScheduleChoice::minTargetRecall,
                                                ScheduleChoice::maxTargetRecall) * 100) / 100;
    QCoro::Task<> committed = change(choice.toJson());
    co_await std::move(committed);
}

QCoro::Task<> UserSettings::changeDailyGoal(int goal)
{
    // Refused before anything is queued; the caller meets the exception when it awaits the task.
    if (!offered(goal))
        throw std::invalid_argument("a daily goal of " + std::to_string(goal) + " items is not offered");
    QCoro::Task<> committed = change(QJsonObject{{dailyGoalKey, goal}});
    co_await std::move(committed);
}

QCoro::Task<> UserSettings::open()
{
    const QPointer<UserSettings> alive(this);
    const std::shared_ptr<UserStore> state = m_outbox ? m_outbox->heldState() : nullptr;
    // Stays empty without a state or after a failed read, so setKnown() then clears what was known
    // before.
    QJsonObject known;
    if (state) {
        try {
            known = co_await KnownSettings::read(*state);
        } catch (const std::exception &error) {
            d(u"the last known settings are unreadable: "_s + QString::fromUtf8(error.what()));
        }
    }
    if (!alive)
        co_return;
    setKnown(known);
    if (state)
        co_await refresh();
}

QCoro::Task<> UserSettings::refresh()
{
    const QPointer<UserSettings> alive(this);
    // Remembered for the comparison after the request: if the outbox holds another state by then,
    // the answer belongs to the earlier one and is dropped.
    const std::shared_ptr<UserStore> state = m_outbox ? m_outbox->heldState() : nullptr;
    if (!state)
        co_return;
    const HttpResult result = co_await HttpHelper().get(u"user/settings"_s, true);
    // Another user meanwhile, or a change of ours on its way: the answer is not the last word.
    if (!alive || !result.data || state != m_outbox->heldState() || document() != m_known)
        co_return;
    const QJsonObject stored = objectOf(*result.data);
    if (stored == m_known)
        co_return;
    // Shown before it is stored, so listeners get the new settings even when the state is
    // read-only or the write fails.
    setKnown(stored);
    co_await keep(state, stored);
}

QCoro::Task<> UserSettings::keep(std::shared_ptr<UserStore> state, QJsonObject settings)
{
    if (!state || state->readOnly())
        co_return;
    try {
        co_await KnownSettings::write(*state, std::move(settings));
    } catch (const std::exception &error) {
        d(u"the settings were not kept: "_s + QString::fromUtf8(error.what()));
    }
}

void UserSettings::setKnown(const QJsonObject &known)
{
    // An equal document ends here, which spares listeners a changed() that brings nothing new.
    if (known == m_known)
        return;
    m_known = known;
    Q_EMIT changed();
}
