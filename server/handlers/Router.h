#pragma once
// Turns one request body into one reply body: decodes the envelope, checks the credential of
// requests made under one, and hands the request to the handler its code names.

#include "handlers/RequestContext.h"

#include <QByteArray>

namespace lumeno::server {

class Router
{
public:
    Router(ServerContext &server, Store &store);

    // The reply to one request body (never throws; bad input gets a failure reply).
    QByteArray handleBody(const QByteArray &body, bool http);
    DataClass handle(const DataClass &request, bool http);

    // The account of a request's credential (with its cup recharge applied), if it is valid.
    std::optional<AccountRow> authenticate(const DataClass &request, qint64 now);

    static QByteArray encode(const DataClass &reply);
    static DataClass newReply();

private:
    ServerContext &m_server;
    Store &m_store;
    HandlerTable m_table;
};

// Reads the account with any due cup recharge applied (one transaction when a recharge is due).
std::optional<AccountRow> loadAccountCharged(Store &store, int id, const CupRule &rule, qint64 now);

} // namespace lumeno::server
