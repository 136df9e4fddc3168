#pragma once

#include <chrono>

// `kardia --remind`: without a window or the network, tells the signed-in
// user through one desktop notification what is due, at most once a local
// day, and starts the review when they choose "Practise now".
namespace Reminder {

// How long the notification's answer is waited for; a notification still
// shown after it starts nothing when clicked.
constexpr std::chrono::hours answerWait{4};
// How long a state file locked by another process is waited for.
constexpr std::chrono::milliseconds lockWait{2000};

// Runs in the QCoreApplication the caller made and returns the exit status:
// 0, also when there is nothing to say or no way to say it (a log line says why).
int run();

} // namespace Reminder
