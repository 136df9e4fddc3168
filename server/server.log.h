#pragma once

#include <QLoggingCategory>

// The server's own messages; QT_LOGGING_RULES can silence or widen them.
Q_DECLARE_LOGGING_CATEGORY(lcServer)
