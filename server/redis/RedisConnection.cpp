/*
 * Wraps a hiredis context for two ways of working. command() and pipeline() connect when needed
 * and block until the replies are in. A subscriber calls ensure(), append() and flush() itself,
 * polls fd(), then calls readAvailable() once and takeReply() until it returns false. A failed
 * read or write drops the context, since hiredis cannot reuse one after an error, and the next
 * ensure() opens another.
 */
#include "redis/RedisConnection.h"

#include <hiredis/hiredis.h>

#include <sys/time.h>

#include <vector>

namespace lumeno::server {

// Copies the reply, arrays recursively, so the result outlives hiredis's object, which the caller
// still has to free. Null becomes an error; a type not listed becomes Nil, which ok() accepts.
RedisReply RedisReply::from(const redisReply *r)
{
    RedisReply out;
    if (!r)
        return failure("no reply");
    switch (r->type) {
    case REDIS_REPLY_ERROR:
        out.type = Error;
        out.string = QByteArray(r->str, qsizetype(r->len));
        break;
    case REDIS_REPLY_NIL:
        out.type = Nil;
        break;
    case REDIS_REPLY_INTEGER:
        out.type = Integer;
        out.integer = r->integer;
        break;
    case REDIS_REPLY_STATUS:
        out.type = Status;
        out.string = QByteArray(r->str, qsizetype(r->len));
        break;
    case REDIS_REPLY_STRING:
        out.type = String;
        // Built with the length, because a Redis string may contain zero bytes.
        out.string = QByteArray(r->str, qsizetype(r->len));
        break;
    case REDIS_REPLY_ARRAY:
        out.type = Array;
        out.elements.reserve(qsizetype(r->elements));
        for (size_t i = 0; i < r->elements; ++i)
            out.elements.append(from(r->element[i]));
        break;
    default:
        out.type = Nil;
        break;
    }
    return out;
}

RedisConnection::RedisConnection(const QString &host, quint16 port, int timeoutMs)
    : m_host(host)
    , m_port(port)
    , m_timeoutMs(timeoutMs)
{
}

RedisConnection::~RedisConnection()
{
    drop();
}

// Can be called repeatedly. Unread replies are lost with the context, while the last error text
// stays.
void RedisConnection::drop()
{
    if (m_ctx)
        redisFree(m_ctx);
    m_ctx = nullptr;
}

bool RedisConnection::ensure()
{
    if (m_ctx)
        return true;
    // Splits milliseconds into seconds and microseconds: 2500 becomes 2 and 500000.
    timeval tv { m_timeoutMs / 1000, (m_timeoutMs % 1000) * 1000 };
    redisContext *c = redisConnectWithTimeout(m_host.toUtf8().constData(), m_port, tv);
    // On a failed connect hiredis still returns a context holding the error text, which must be
    // freed; null means it could not be allocated.
    if (!c || c->err) {
        m_error = c ? QString::fromLocal8Bit(c->errstr) : QStringLiteral("out of memory");
        if (c)
            redisFree(c);
        return false;
    }
    // The connect timeout covers only connecting; this one limits later reads and writes.
    redisSetTimeout(c, tv);
    redisEnableKeepAlive(c);
    m_ctx = c;
    return true;
}

namespace {
// Holds pointers into the command's byte arrays, not copies, so the command must outlive it. The
// separate lengths let an argument contain spaces, line breaks or zero bytes.
struct Args
{
    std::vector<const char *> argv;
    std::vector<size_t> lens;
    explicit Args(const RedisCommand &cmd)
    {
        for (const QByteArray &a : cmd) {
            argv.push_back(a.constData());
            lens.push_back(size_t(a.size()));
        }
    }
};
} // namespace

RedisReply RedisConnection::command(const RedisCommand &argv)
{
    const QList<RedisReply> replies = pipeline({ argv });
    return replies.isEmpty() ? RedisReply::failure("no reply") : replies.first();
}

// Returns exactly one reply per command, in order, even on failure. Nothing is sent again: Redis
// may have carried out a command whose reply was lost.
QList<RedisReply> RedisConnection::pipeline(const QList<RedisCommand> &commands)
{
    QList<RedisReply> out;
    if (commands.isEmpty())
        return out;
    if (!ensure()) {
        for (qsizetype i = 0; i < commands.size(); ++i)
            out.append(RedisReply::failure(m_error.toUtf8()));
        return out;
    }
    // This only fills hiredis's output buffer; the first redisGetReply() below sends it all.
    for (const RedisCommand &cmd : commands)
        append(cmd);
    for (qsizetype i = 0; i < commands.size(); ++i) {
        void *raw = nullptr;
        if (!m_ctx || redisGetReply(m_ctx, &raw) != REDIS_OK) {
            m_error = m_ctx ? QString::fromLocal8Bit(m_ctx->errstr) : m_error;
            drop();
            // If the third of five replies fails, the two already read are kept and three failures
            // follow.
            while (out.size() < commands.size())
                out.append(RedisReply::failure(m_error.toUtf8()));
            return out;
        }
        auto *r = static_cast<redisReply *>(raw);
        out.append(RedisReply::from(r));
        freeReplyObject(r);
    }
    return out;
}

int RedisConnection::fd() const
{
    return m_ctx ? m_ctx->fd : -1;
}

bool RedisConnection::append(const RedisCommand &argv)
{
    if (!m_ctx)
        return false;
    Args a(argv);
    // hiredis copies the arguments into its buffer, so the pointers are not needed after this
    // call.
    return redisAppendCommandArgv(m_ctx, int(a.argv.size()), a.argv.data(), a.lens.data()) == REDIS_OK;
}

bool RedisConnection::flush()
{
    if (!m_ctx)
        return false;
    int done = 0;
    // One write may take only part of the buffer; `done` is set once it is empty.
    while (!done) {
        if (redisBufferWrite(m_ctx, &done) != REDIS_OK) {
            m_error = QString::fromLocal8Bit(m_ctx->errstr);
            drop();
            return false;
        }
    }
    return true;
}

// Does a single read on a blocking socket, so call it once poll() has reported data, or it may
// wait for the timeout.
bool RedisConnection::readAvailable()
{
    if (!m_ctx)
        return false;
    if (redisBufferRead(m_ctx) != REDIS_OK) {
        m_error = QString::fromLocal8Bit(m_ctx->errstr);
        drop();
        return false;
    }
    return true;
}

// Looks only at bytes already read. False means either no complete reply yet or a broken stream;
// connected() tells them apart.
bool RedisConnection::takeReply(RedisReply &out)
{
    if (!m_ctx)
        return false;
    void *raw = nullptr;
    if (redisGetReplyFromReader(m_ctx, &raw) != REDIS_OK) {
        m_error = QString::fromLocal8Bit(m_ctx->errstr);
        drop();
        return false;
    }
    if (!raw)
        return false;
    auto *r = static_cast<redisReply *>(raw);
    out = RedisReply::from(r);
    freeReplyObject(r);
    return true;
}

// The outputs are written only on success. "cache" gives port 6379 and "cache:6380" gives 6380,
// while "cache:" and ":6380" are refused.
bool parseRedisAddress(const QString &address, QString *host, quint16 *port)
{
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    QString h = colon < 0 ? address : address.left(colon);
    quint16 p = 6379;
    if (colon >= 0) {
        bool ok = false;
        const uint v = address.mid(colon + 1).toUInt(&ok);
        if (!ok || v == 0 || v > 65535)
            return false;
        p = quint16(v);
    }
    if (h.isEmpty())
        return false;
    *host = h;
    *port = p;
    return true;
}

} // namespace lumeno::server
