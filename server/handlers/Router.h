#pragma once
// Turns one request body into one reply body: decodes the envelope, checks the credential of
// requests made under one, and hands the request to the handler its code names.

#include "handlers/RequestContext.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace lumeno::server {

class IoWorker;

class Router
{
public:
    Router(ServerContext &server, Store &store);
    // With a worker, handleAsync() runs password hashing on the server's hashing pool and
    // holds throttled sign-ins on the worker's loop; without one everything runs in the call.
    void setWorker(IoWorker *worker) { m_worker = worker; }

    // The reply to one request body (never throws; bad input gets a failure reply). Hashing,
    // if the request needs it, runs in the call.
    QByteArray handleBody(const QByteArray &body, bool http);
    DataClass handle(const DataClass &request, bool http);

    using Done = std::function<void(const DataClass &reply)>;
    // The reply to a request from `peer` (raw address bytes), handed to `done` on this thread:
    // in the call for most requests, later for those that hash a password or wait for the
    // sign-in throttle. `done` is not called once `alive` has expired (its connection went).
    void handleAsync(
        const DataClass &request, bool http, const QByteArray &peer, std::weak_ptr<void> alive, Done done);
    // The same for a request body; `done` gets the encoded reply.
    void handleBodyAsync(const QByteArray &body, bool http, const QByteArray &peer, std::weak_ptr<void> alive,
        std::function<void(const QByteArray &reply)> done);

    // The account of a request's credential (with its cup recharge applied), if it is valid.
    std::optional<AccountRow> authenticate(const DataClass &request, qint64 now);

    static QByteArray encode(const DataClass &reply);
    static DataClass newReply();
    // The request a body holds; nothing when it is not one.
    static std::optional<DataClass> decodeRequest(const QByteArray &body);
    // The answer to a body that holds no request.
    static DataClass unreadableReply();

private:
    struct Pending;
    // Runs the handler; true when the reply is complete, false when slow work was left in ctx.
    bool run(RequestContext &ctx, DataClass &r);
    void signIn(const std::shared_ptr<Pending> &p);
    void start(const std::shared_ptr<Pending> &p);
    void finishSlow(const std::shared_ptr<Pending> &p);
    void complete(const std::shared_ptr<Pending> &p, const DataClass &reply);
    // The settings in force, copied again only when a reload replaced them.
    const std::shared_ptr<const ServerOptions> &currentSettings();

    ServerContext &m_server;
    Store &m_store;
    HandlerTable m_table;
    IoWorker *m_worker = nullptr;
    std::shared_ptr<const ServerOptions> m_settings;
    quint64 m_settingsGeneration = 0;
};

// Reads the account with any due cup recharge applied (one transaction when a recharge is due).
std::optional<AccountRow> loadAccountCharged(Store &store, int id, const CupRule &rule, qint64 now);

// The account of a request's credential in `store` (with its cup recharge applied and the rights
// the settings `o` give), if the credential is valid; what Router::authenticate does, for any
// thread with a store of its own.
std::optional<AccountRow> authenticateAccount(
    ServerContext &server, Store &store, const ServerOptions &o, const DataClass &request, qint64 now);

// The same for a pipeline's handshake, with only what a pipeline uses of the account
// (Store::pipelineAccount) and no rights.
std::optional<AccountRow> authenticatePipeline(
    ServerContext &server, Store &store, const ServerOptions &o, const DataClass &request, qint64 now);

} // namespace lumeno::server
