#pragma once
// One installed implementation of a small service interface, set once at start by the app's
// wiring (tests install fakes). A layer calls the interface of a layer above it, or of the
// platform, through this seam instead of including it. Asking for a service that nobody
// installed is an error: fatal in debug builds, a logged critical in release builds (the call
// is then skipped), never a silent no-op. The app's wiring installs every service before the
// first frame and checks them all (ServiceWiring); tests install fakes the same way and put
// nullptr back when they end.
//
// An interface names itself for those messages:
//     class PipelineControl { public: static constexpr const char *kServiceName = "PipelineControl"; ... };

#include <atomic>
#include <initializer_list>

namespace lumeno {

namespace ServiceErrors {
// Reports a service that is asked for but not installed.
void missing(const char *serviceName);
// Reports every name in the list whose service is not installed; true when all are. In debug
// builds a missing one stops the program with the names.
bool require(std::initializer_list<const char *> missingNames);
} // namespace ServiceErrors

template <class Interface> class Service
{
public:
    // Installs the implementation (not owned); nullptr uninstalls it.
    static void install(Interface *implementation) { s_installed.store(implementation); }
    static bool installed() { return s_installed.load() != nullptr; }
    // The installed implementation; reports it when there is none (and returns nullptr).
    static Interface *get()
    {
        Interface *implementation = s_installed.load();
        if (!implementation)
            ServiceErrors::missing(Interface::kServiceName);
        return implementation;
    }
    // The installed implementation or nullptr, unreported: only for the few services whose
    // absence has a meaning of its own, said at the interface (a process without the app's
    // state, such as the server or a tool, gets the interface's documented defaults).
    static Interface *find() { return s_installed.load(); }
    // The name, when this service is not installed; nullptr when it is.
    static const char *missingName() { return installed() ? nullptr : Interface::kServiceName; }

private:
    // Atomic: a few services (the network's environment, the envelope defaults) are read on
    // worker threads.
    static inline std::atomic<Interface *> s_installed = nullptr;
};

// True when every listed service is installed; reports the missing ones (fatal in debug).
template <class... Interfaces> bool requireServices()
{
    return ServiceErrors::require({ Service<Interfaces>::missingName()... });
}

} // namespace lumeno
