#pragma once

#include <QDate>
#include <QJsonObject>
#include <QTime>
#include <optional>

// Choices a user makes once and keeps across runs: the "preferences"
// container holds one object per signed-in user, under the user's id (and
// one for nobody signed in), so each user on the computer has their own.
class UserPreferences
{
public:
    static constexpr auto containerName = "preferences";

    // Type takes each word from its first letter or digit.
    static bool firstLettersOnly();
    static void setFirstLettersOnly(bool on);

    // The last local day this computer told the user the daily goal was reached.
    static QDate goalToldOn();
    static void setGoalToldOn(const QDate &day);

    // The daily reminder's time on this computer; none when it is off.
    static std::optional<QTime> remindAt();
    static void setRemindAt(std::optional<QTime> at);

private:
    static QString userKey();
    static QJsonObject mine();
    static void write(const QString &key, const QJsonValue &value);
};
