#pragma once
// The process-wide values that a newly made envelope starts with. On the main thread they come
// from the installed EnvelopeDefaultsSource (the app's shared state); a request that is decoded on a worker
// thread carries a copy taken on the main thread and installs it with EnvelopeDefaultsScope, so workers never
// read shared state.

#include <QString>

namespace lumeno {

struct EnvelopeDefaults
{
    int userId = 0;       // signed-in user held in memory; the id of a new envelope's account
    int storedUserId = 0; // signed-in user as the preferences hold it; used by DataClass::SetData
    QString language;
    QString appName;
    QString market;
    QString country;
    float appVersion = 0.0f;

    // The values in force on this thread: the innermost EnvelopeDefaultsScope, else the installed
    // source, else zeros (a process without the app's state: the server, the tools).
    static EnvelopeDefaults current();
};

class EnvelopeDefaultsSource
{
public:
    static constexpr const char *kServiceName = "EnvelopeDefaultsSource";
    virtual ~EnvelopeDefaultsSource() = default;
    virtual EnvelopeDefaults envelopeDefaults() = 0;
};

// Installs a copy of the defaults for the current thread while it lives.
class EnvelopeDefaultsScope
{
public:
    explicit EnvelopeDefaultsScope(EnvelopeDefaults values);
    ~EnvelopeDefaultsScope();
    EnvelopeDefaultsScope(const EnvelopeDefaultsScope &) = delete;
    EnvelopeDefaultsScope &operator=(const EnvelopeDefaultsScope &) = delete;

private:
    EnvelopeDefaults m_values;
    const EnvelopeDefaults *m_previous;
};

} // namespace lumeno
