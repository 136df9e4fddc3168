/*
 * Defines the logging category; its debug messages are off by default.
 */
#include "server.log.h"

Q_LOGGING_CATEGORY(lcServer, "kardia.server", QtInfoMsg)
