#pragma once
// The office's own data (section ENTE of PELORIN.INI), read at start, written at exit.

#include <QString>

namespace pelorin {

struct EnteSettings {
  QString denominazione;
  QString indirizzo;
  QString cap;
  QString citta;
  QString provincia;
  QString codiceFiscale;
  QString tel;
  QString fax;
  QString email;
  QString respCognome;
  QString respNome;
  QString belfiore;  // the municipality's four-character cadastral code
};

}  // namespace pelorin
