/*
 * Defines the category that network code logs to through lcNet.
 */
#include "net/NetLogging.h"

Q_LOGGING_CATEGORY(lcNet, "lumeno.net")
