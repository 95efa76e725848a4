/*
 * Sets Qt's category filter from one flag.
 */
#include "protocol/Logging.h"

Q_LOGGING_CATEGORY(lcProtocol, "lumeno.protocol")

namespace lumeno {

void setLogVerbosity(bool debug)
{
    // Later rules override earlier ones, so the debug lines must come after these two.
    QString rules = QStringLiteral("*.debug=false\n*.info=false\n");
    if (debug)
        rules += QStringLiteral("lumeno.*=true\ndefault.debug=true\ndefault.info=true\n");
    QLoggingCategory::setFilterRules(rules);
}

} // namespace lumeno
