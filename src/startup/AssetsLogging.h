#pragma once
// Logging category of the asset store.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAssets)
