#pragma once
// The wire adapter: turns the requests of the wire protocol into calls of the remote data
// module and its answers into responses.
#include <QCborMap>

#include "connection.h"
#include "qrnrdm.h"
#include "session.h"

namespace qrn::server {

// Answers one decoded request (never throws; a bad request gets an error response). The rows of
// open and fetch are written straight into the response frame.
wire::Reply handleRequest(Tfrmqrnrdm& rdm, const QCborMap& request);

// Serves the connected socket fd until the peer closes it; returns the exit code.
int serveConnection(Session& s, int fd);

}  // namespace qrn::server
