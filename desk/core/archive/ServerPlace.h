#pragma once
// Where a server archive is (the service, its host and database; never a password), as
// the clerk and the log are told of it. Each connection keeps its own (ConnectionState.h).

#include <QString>

namespace pelorin {

// Where a server archive is: "servizio X, host H, database D".
struct ServerPlace {
  QString service;
  QString host;
  QString database;
  // The schema that holds the archive, once the archive was found there (empty before).
  QString schema = {};

  bool known() const { return !service.isEmpty(); }
  // "servizio "X", host H": how messages name the server.
  QString named() const;
  // The whole description, the database too.
  QString text() const;
};

}  // namespace pelorin
