#pragma once
// Logging category of the shell layer.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)
