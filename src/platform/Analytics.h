#pragma once
// The analytics service: resource events (a flow of a currency into or out of the player's
// account). The app writes them as JSON lines in the data directory and to the debug log; tests
// install the recording fake.

#include <QList>
#include <QString>

#include <functional>
#include <mutex>

namespace lumeno::platform {

enum class ResourceFlow { Source, Sink };

struct ResourceEvent
{
    ResourceFlow flow = ResourceFlow::Source;
    QString currency;
    int amount = 0;
    QString itemType;
    QString itemId;

    bool operator==(const ResourceEvent &) const = default;
};

class Analytics
{
public:
    virtual ~Analytics() = default;
    virtual void AddResourceEvent(const ResourceEvent &event) = 0;

    // The service in use: the installed one, else the JSON-lines writer below.
    static Analytics &instance();
    // Installs a service (not owned); nullptr restores the default.
    static void setInstance(Analytics *analytics);
};

// Appends one JSON object per event to a file (none: debug log only).
class JsonLinesAnalytics : public Analytics
{
public:
    static JsonLinesAnalytics &defaultService();

    void setFile(const QString &path);
    // Epoch milliseconds for the events' "time" (the app passes its clock).
    void setClock(std::function<qint64()> epochMs);
    void AddResourceEvent(const ResourceEvent &event) override;

private:
    std::mutex m_mutex;
    QString m_path;
    std::function<qint64()> m_epochMs;
};

// Keeps every event, for tests.
class RecordingAnalytics : public Analytics
{
public:
    void AddResourceEvent(const ResourceEvent &event) override { events.append(event); }
    QList<ResourceEvent> events;
};

} // namespace lumeno::platform
