#include "platform/Analytics.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <atomic>

Q_LOGGING_CATEGORY(lcAnalytics, "lumeno.platform.analytics")

namespace lumeno::platform {

namespace {
std::atomic<Analytics *> g_installed { nullptr };
}

Analytics &Analytics::instance()
{
    if (Analytics *a = g_installed.load())
        return *a;
    return JsonLinesAnalytics::defaultService();
}

void Analytics::setInstance(Analytics *analytics)
{
    g_installed.store(analytics);
}

JsonLinesAnalytics &JsonLinesAnalytics::defaultService()
{
    static JsonLinesAnalytics service;
    return service;
}

void JsonLinesAnalytics::setFile(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_path = path;
}

void JsonLinesAnalytics::setClock(std::function<qint64()> epochMs)
{
    std::lock_guard lock(m_mutex);
    m_epochMs = std::move(epochMs);
}

void JsonLinesAnalytics::AddResourceEvent(const ResourceEvent &event)
{
    std::lock_guard lock(m_mutex);
    QJsonObject line {
        { QStringLiteral("event"), QStringLiteral("resource") },
        { QStringLiteral("flow"),
            event.flow == ResourceFlow::Source ? QStringLiteral("source") : QStringLiteral("sink") },
        { QStringLiteral("currency"), event.currency },
        { QStringLiteral("amount"), event.amount },
        { QStringLiteral("itemType"), event.itemType },
        { QStringLiteral("itemId"), event.itemId },
    };
    if (m_epochMs)
        line.insert(QStringLiteral("time"), static_cast<double>(m_epochMs()));
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact);
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(text + '\n') < 0)
        qCWarning(lcAnalytics, "cannot write %s", qUtf8Printable(m_path));
}

} // namespace lumeno::platform
