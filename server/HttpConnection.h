#pragma once
// One HTTP/1.1 exchange on the HTTP port: POST /v1/ with a "json=" body (the request link's
// fallback), the geo-IP lookup and the licence page. One request per connection, bounded
// headers and body, and a deadline for the whole exchange.

#include <QByteArray>
#include <QObject>

class QTcpSocket;

namespace lumeno::server {

class IoWorker;

class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(IoWorker &worker, qintptr descriptor);
    bool valid() const { return m_socket != nullptr; }
    void sweep(qint64 now);

private:
    void onReadyRead();
    void finish(int status, const QByteArray &type, const QByteArray &body);
    void route(const QByteArray &method, const QByteArray &path, const QByteArray &body);
    void gone();

    IoWorker &m_worker;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_in;
    qint64 m_openedAt = 0;
    qsizetype m_headerEnd = -1;
    qint64 m_contentLength = 0;
    bool m_answered = false;
    bool m_gone = false;
};

// The licence page in a language ("en" or "fa"; anything else gets English).
QByteArray eulaPage(const QString &language);

} // namespace lumeno::server
