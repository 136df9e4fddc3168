/*
 * Converts a schedule choice to and from JSON. Reading starts from a base choice and replaces only
 * the members present, testing each before it is stored, and throws ScheduleChoiceError at the
 * first that fails.
 */
#include "schedule.choice.h"

namespace {

const QString scheduleKey = QStringLiteral("schedule");
const QString targetRecallKey = QStringLiteral("targetRecall");

} // namespace

QString ScheduleChoice::nameOf(Kind kind)
{
    return kind == Kind::adaptive ? QStringLiteral("adaptive") : QStringLiteral("classic");
}

std::optional<ScheduleChoice::Kind> ScheduleChoice::kindNamed(const QString &name)
{
    // Goes through nameOf so that both directions share one spelling. A new kind needs an entry
    // here and in nameOf, which answers "classic" for whatever is not adaptive.
    for (const Kind kind : {Kind::classic, Kind::adaptive}) {
        if (name == nameOf(kind))
            return kind;
    }
    return std::nullopt;
}

QJsonObject ScheduleChoice::toJson() const
{
    return {{scheduleKey, nameOf(kind)}, {targetRecallKey, targetRecall}};
}

ScheduleChoice ScheduleChoice::fromJson(const QJsonObject &json, const ScheduleChoice &base)
{
    ScheduleChoice choice = base;
    // A member that is present but null counts as given, and is refused.
    if (const auto it = json.constFind(scheduleKey); it != json.constEnd()) {
        const std::optional<Kind> kind = kindNamed(it->toString());
        if (!it->isString() || !kind)
            throw ScheduleChoiceError(QStringLiteral("\"schedule\" must be \"classic\" or \"adaptive\""));
        choice.kind = *kind;
    }
    if (const auto it = json.constFind(targetRecallKey); it != json.constEnd()) {
        // Both bounds are allowed: 0.80 and 0.97 pass, 0.98 throws.
        const double recall = it->toDouble(-1);
        if (!it->isDouble() || recall < minTargetRecall || recall > maxTargetRecall)
            throw ScheduleChoiceError(QStringLiteral("\"targetRecall\" must be a number from %1 to %2")
                                          .arg(minTargetRecall)
                                          .arg(maxTargetRecall));
        choice.targetRecall = recall;
    }
    return choice;
}

ScheduleChoiceError::ScheduleChoiceError(const QString &reason)
    : std::runtime_error(reason.toStdString())
    , m_reason(reason)
{
}
