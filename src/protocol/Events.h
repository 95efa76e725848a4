#pragma once
// Error and diagnostic reporting at the edges of asynchronous handlers. Error writes the full
// text to the log in debug builds only; Log and SetScreen accept their arguments and do nothing.

#include <QString>

#include <exception>

namespace lumeno {

class Events
{
public:
    static void Error(const std::exception &error);
    static void Error(const QString &error);

    template <class... Args>
    static void Log(Args &&...)
    {
    }
    template <class... Args>
    static void SetScreen(Args &&...)
    {
    }

    static void setDebug(bool debug);
    static bool debug();
};

} // namespace lumeno
