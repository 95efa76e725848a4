/*
 * Defines the lcShell category that shell warnings are logged under.
 */
#include "shell/utilities/ShellLogging.h"

Q_LOGGING_CATEGORY(lcShell, "lumeno.shell")
