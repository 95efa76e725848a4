#pragma once
// The shared state as a new envelope and the network layer's requests read it: the standard
// envelope fields and the device facts. The app's wiring installs one as
// Service<EnvelopeDefaultsSource> and Service<DeviceDescriptionSource>. Main thread only (a
// request built on a worker carries a copy taken on the main thread).

#include "net/DeviceDescription.h"
#include "protocol/EnvelopeDefaults.h"

namespace lumeno {

class SharedDataSources : public EnvelopeDefaultsSource, public DeviceDescriptionSource
{
public:
    EnvelopeDefaults envelopeDefaults() override;
    DeviceDescription deviceDescription() override;
};

// Installs one SharedDataSources for the two services and the credential store as
// Service<CredentialSource>: the app's wiring does it at start, and so do the wire tool and the
// tests that run on the start-up layer's own state.
void installSharedDataSources();

} // namespace lumeno
