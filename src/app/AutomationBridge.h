#pragma once
// The bridge that end-to-end tests drive the app through: one JSON object per line each way,
// on 127.0.0.1 only, and only when the app is started with --automation PORT.

#include <QJsonObject>
#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;
class QTcpServer;
class QTcpSocket;

namespace lumeno {

class AutomationBridge : public QObject
{
    Q_OBJECT
public:
    AutomationBridge(QQuickWindow *window, QObject *parent = nullptr);
    // Listens on loopback; false when the port is taken.
    bool listen(quint16 port);
    quint16 port() const;

    // One command, one reply (also used directly by in-process tests).
    QJsonObject handle(const QJsonObject &command);

    // The object named by a name or a "/"-separated path of names: visible ones win, then the
    // first in tree order.
    QObject *find(const QString &path) const;

    // When the main menu was first on screen, in milliseconds since the process started.
    void setFirstMainMenuMs(qint64 ms) { m_firstMainMenuMs = ms; }

private:
    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    QJsonObject describe(QObject *object) const;
    QJsonObject click(const QString &name);
    QJsonObject type(const QString &name, const QString &text, bool submit);
    QJsonObject texts() const;
    QJsonObject dialogs() const;
    QJsonObject stats() const;

    QPointer<QQuickWindow> m_window;
    QTcpServer *m_server = nullptr;
    qint64 m_firstMainMenuMs = -1;
};

} // namespace lumeno
