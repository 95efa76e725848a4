/*
 * Defines the logging category that the server's messages go through.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcServer, "lumeno.server")
