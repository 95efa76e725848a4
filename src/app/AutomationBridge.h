#pragma once
// The bridge that end-to-end tests drive the app through: one JSON object per line each way,
// on 127.0.0.1 only, and only when the app is started with --automation PORT.
//
// Anything on this machine can reach a loopback port, a web page's request included, so a
// connection must open with {"cmd":"hello","secret":S}, where S is the secret this run wrote to a
// file only its owner can read. A connection whose first line is anything else is closed at
// once and nothing of it runs; a line longer than kMaxLineBytes closes it, and that line and
// whatever follows never run.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QQuickItem;
class QQuickWindow;
class QTcpServer;
class QTcpSocket;

namespace lumeno {

class AutomationBridge : public QObject
{
    Q_OBJECT
public:
    // The longest line the bridge reads, without its newline.
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;

    AutomationBridge(QQuickWindow *window, QObject *parent = nullptr);
    // Removes the secret file.
    ~AutomationBridge() override;
    // Writes a fresh secret to `secretPath` (owner read and write only), then listens on
    // loopback. An error text when either fails (the port is taken, the file cannot be written).
    QString start(quint16 port, const QString &secretPath);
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
    // Whether `line` is a hello carrying this run's secret.
    bool isHello(const QByteArray &line) const;
    void refuse(QTcpSocket *socket, const char *why);
    QJsonObject describe(QObject *object) const;
    QJsonObject click(const QString &name);
    QJsonObject type(const QString &name, const QString &text, bool submit);
    QJsonObject texts() const;
    QJsonObject dialogs() const;
    QJsonObject stats() const;

    QPointer<QQuickWindow> m_window;
    QTcpServer *m_server = nullptr;
    QByteArray m_secret; // 64 hex digits
    QString m_secretPath;
    struct Peer
    {
        QByteArray pending; // the start of a line whose end has not come yet
        bool greeted = false; // it opened with a hello carrying the secret
    };
    QHash<QTcpSocket *, Peer> m_peers;
    qint64 m_firstMainMenuMs = -1;
};

} // namespace lumeno
