#include "platform/Analytics.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <atomic>
#include <cerrno>
#include <unistd.h>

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
    // Each line goes out in one write call (QFile would retry a short write, and the retry past
    // a full disk or a size limit is what fails or kills): a line that does not go in whole is
    // cut off again, so the log holds whole lines only. A line left unfinished anyway (a crash
    // inside the call) is closed before the next one, which then starts on its own.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        qCWarning(lcAnalytics, "cannot write %s", qUtf8Printable(m_path));
        return;
    }
    const qint64 end = file.size();
    QByteArray bytes;
    if (end > 0 && file.seek(end - 1) && file.read(1) != "\n")
        bytes += '\n';
    bytes += text + '\n';
    ssize_t written = -1;
    do
        written = ::write(file.handle(), bytes.constData(), static_cast<size_t>(bytes.size()));
    while (written < 0 && errno == EINTR);
    if (written != bytes.size()) {
        file.resize(end);
        qCWarning(lcAnalytics, "cannot write %s", qUtf8Printable(m_path));
    }
}

} // namespace lumeno::platform
