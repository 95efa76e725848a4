#pragma once
// One connection to Redis over hiredis, for the thread that owns it: commands are sent as
// argument vectors (never spliced into a command line), and a lost connection is opened again
// at the next command. Several commands can be pipelined: appended, then their replies read
// in order, for one round trip.

#include <QByteArray>
#include <QList>
#include <QString>

struct redisContext;
struct redisReply;

namespace lumeno::server {

struct RedisReply
{
    enum Type { Error, Nil, Integer, String, Array, Status } type = Error;
    qint64 integer = 0;
    QByteArray string; // strings, statuses and error texts
    QList<RedisReply> elements;

    bool ok() const { return type != Error; }
    static RedisReply from(const redisReply *r);
    static RedisReply failure(const QByteArray &why)
    {
        RedisReply r;
        r.string = why;
        return r;
    }
};

using RedisCommand = QList<QByteArray>;

class RedisConnection
{
public:
    RedisConnection(const QString &host, quint16 port, int timeoutMs = 2000);
    ~RedisConnection();
    RedisConnection(const RedisConnection &) = delete;
    RedisConnection &operator=(const RedisConnection &) = delete;

    // Opens the connection if it is not open; false when Redis cannot be reached.
    bool ensure();
    bool connected() const { return m_ctx != nullptr; }
    void drop();

    RedisReply command(const RedisCommand &argv);
    // Sends every command, then reads their replies in order (one round trip).
    QList<RedisReply> pipeline(const QList<RedisCommand> &commands);

    // For a subscriber: the socket, and replies read without blocking once it is readable.
    int fd() const;
    bool append(const RedisCommand &argv);
    bool flush();
    // Reads what the socket holds; false when the connection failed.
    bool readAvailable();
    // The next reply already read, if any.
    bool takeReply(RedisReply &out);
    QString lastError() const { return m_error; }

private:
    QString m_host;
    quint16 m_port;
    int m_timeoutMs;
    redisContext *m_ctx = nullptr;
    QString m_error;
};

// "host:port" (the port defaults to 6379); false when it does not parse.
bool parseRedisAddress(const QString &address, QString *host, quint16 *port);

} // namespace lumeno::server
