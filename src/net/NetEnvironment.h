#pragma once
// Where the game server and its HTTP API are, and whether this is a debug build. The values are
// taken on the thread that starts an exchange or opens the pipeline (the main thread) and travel
// with the work, so worker threads never read the settings they come from.

#include <QString>

#include <utility>

namespace lumeno {

struct NetEnvironment
{
    QString serverAddress = QStringLiteral("127.0.0.1"); // game server host (socket link, pipeline)
    int serverPort = 2345;
    QString serverLink = QStringLiteral("http://127.0.0.1:8080/v1/"); // HTTP API base address
    bool debug = false; // a debug build always tries the socket link first

    // The values of the installed NetEnvironmentSource; the defaults above where none is
    // installed (a tool or a test that talks to nothing).
    static NetEnvironment current();
};

// Where the values come from: the app's settings (installed by the app's wiring), or the server a
// test or a benchmark started.
class NetEnvironmentSource
{
public:
    static constexpr const char *kServiceName = "NetEnvironmentSource";
    virtual ~NetEnvironmentSource() = default;
    virtual NetEnvironment netEnvironment() = 0;
};

// A source that always gives the same values.
class FixedNetEnvironment : public NetEnvironmentSource
{
public:
    explicit FixedNetEnvironment(NetEnvironment values = {}) : values(std::move(values)) { }
    NetEnvironment netEnvironment() override { return values; }
    NetEnvironment values;
};

} // namespace lumeno
