/*
 * Looks up envelope defaults per thread; nested scopes form a stack linked through m_previous.
 */
#include "protocol/EnvelopeDefaults.h"

#include "protocol/Service.h"

namespace lumeno {

namespace {
thread_local const EnvelopeDefaults *t_scoped = nullptr;
} // namespace

EnvelopeDefaults EnvelopeDefaults::current()
{
    if (t_scoped)
        return *t_scoped;
    // find(), because get() would report a missing source as an error.
    if (EnvelopeDefaultsSource *source = Service<EnvelopeDefaultsSource>::find())
        return source->envelopeDefaults();
    return {};
}

EnvelopeDefaultsScope::EnvelopeDefaultsScope(EnvelopeDefaults values) : m_values(std::move(values)), m_previous(t_scoped)
{
    t_scoped = &m_values;
}

EnvelopeDefaultsScope::~EnvelopeDefaultsScope()
{
    // Scopes must end in reverse order on their creating thread, or t_scoped is left dangling.
    t_scoped = m_previous;
}

} // namespace lumeno
