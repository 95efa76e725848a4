#pragma once
// Logging category of the game server.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcServer)
