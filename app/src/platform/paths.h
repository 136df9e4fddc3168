#pragma once

#include <QString>

// The application's own data folder (~/.local/share/kardia on Linux), created
// owner-only on first use: it holds the session cookie.
QString documentsDirectory();
