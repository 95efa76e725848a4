/*
 * Fills appName from the current envelope defaults when a report is constructed.
 */
#include "protocol/records/ReportClass.h"

#include "protocol/EnvelopeDefaults.h"

namespace lumeno {

ReportClass::ReportClass() : appName(EnvelopeDefaults::current().appName) {}

} // namespace lumeno
