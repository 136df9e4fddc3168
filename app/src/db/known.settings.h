#pragma once

#include <QCoroTask>
#include <QJsonObject>

class UserStore;

// The user's settings document as the server last answered it, kept in the
// user's state file so an offline start folds the way the user chose.
namespace KnownSettings {

// Empty when none was ever kept.
QCoro::Task<QJsonObject> read(UserStore &state);
QCoro::Task<> write(UserStore &state, QJsonObject settings);

} // namespace KnownSettings
