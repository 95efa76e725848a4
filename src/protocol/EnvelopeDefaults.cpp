/*
 * Scopes form a stack per thread: each points t_scoped at its own copy and puts the previous
 * pointer back on destruction, so they must end in reverse order of creation.
 */
#include "protocol/EnvelopeDefaults.h"

namespace lumeno {

namespace {
std::function<EnvelopeDefaults()> &provider()
{
    // Built on first use, so it is ready even for a call made during static initialization.
    static std::function<EnvelopeDefaults()> p;
    return p;
}
thread_local const EnvelopeDefaults *t_scoped = nullptr;
} // namespace

EnvelopeDefaults EnvelopeDefaults::current()
{
    if (t_scoped)
        return *t_scoped;
    if (const auto &p = provider())
        return p();
    return {};
}

void EnvelopeDefaults::setProvider(std::function<EnvelopeDefaults()> p)
{
    provider() = std::move(p);
}

EnvelopeDefaultsScope::EnvelopeDefaultsScope(EnvelopeDefaults values) : m_values(std::move(values)), m_previous(t_scoped)
{
    t_scoped = &m_values;
}

EnvelopeDefaultsScope::~EnvelopeDefaultsScope()
{
    t_scoped = m_previous;
}

} // namespace lumeno
