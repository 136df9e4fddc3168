#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

// Which schedule a user's items follow: the classic SuperMemo-2, or the
// adaptive FSRS-6 that aims each review at the moment recall falls to the
// target the user chose.
struct ScheduleChoice
{
    enum class Kind { classic, adaptive };

    static constexpr double minTargetRecall = 0.80;
    static constexpr double maxTargetRecall = 0.97;
    static constexpr double defaultTargetRecall = 0.90;

    Kind kind = Kind::classic;
    double targetRecall = defaultTargetRecall;

    // "classic", "adaptive"; none for another name.
    static QString nameOf(Kind kind);
    static std::optional<Kind> kindNamed(const QString &name);

    // {"schedule": "classic" or "adaptive", "targetRecall": 0.9}
    QJsonObject toJson() const;
    // The members `json` has, over `base` for those it lacks; other members
    // are not read. Throws ScheduleChoiceError naming the first member of
    // the wrong kind or out of bounds.
    static ScheduleChoice fromJson(const QJsonObject &json, const ScheduleChoice &base);

    friend bool operator==(const ScheduleChoice &, const ScheduleChoice &) = default;
};

class ScheduleChoiceError : public std::runtime_error
{
public:
    explicit ScheduleChoiceError(const QString &reason);
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};
