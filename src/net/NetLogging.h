#pragma once
// Logging category of the network layer. Request and reply texts never go to it.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcNet)
