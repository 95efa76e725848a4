#pragma once
// Where the game server and its HTTP API are, and whether this is a debug build. The values are
// taken on the thread that starts an exchange or opens the pipeline (the main thread) and travel
// with the work, so worker threads never read the settings they come from.

#include <QString>

#include <functional>

namespace lumeno {

struct NetEnvironment
{
    QString serverAddress = QStringLiteral("127.0.0.1"); // game server host (socket link, pipeline)
    int serverPort = 2345;
    QString serverLink = QStringLiteral("http://127.0.0.1:8080/v1/"); // HTTP API base address
    bool debug = false; // a debug build always tries the socket link first

    // The installed provider's values, or the defaults above.
    static NetEnvironment current();
    static void setProvider(std::function<NetEnvironment()> provider);
};

} // namespace lumeno
