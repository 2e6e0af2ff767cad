#pragma once
// A trigger that makes the archive refuse some rows with a text of its own, on either
// archive: the file's RAISE(ABORT), the server's RAISE EXCEPTION.
//
//   refuseRows(t, "before insert", "TRASM_DETAIL", "NEW.PROTOCOLLO = '000000004'", "disco pieno");

#include <QString>

#include "support/TestArchive.h"

namespace pelorin::test {

// `when` is "before insert", "before update" ...; `condition` reads the row as NEW.
inline bool refuseRows(TestArchive& t, const QString& when, const QString& table, const QString& condition,
                       const QString& text) {
  const QString name = QStringLiteral("refuse_%1").arg(table.toLower());
  if (!t.onServer())
    return t.exec(QStringLiteral("create trigger %1 %2 on %3 when %4 begin select raise(abort, '%5'); end")
                      .arg(name, when, table, condition, text));
  return t.exec(QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin if %2 then "
                               "raise exception '%3'; end if; return NEW; end $$")
                    .arg(name, condition, text)) &&
         t.exec(QStringLiteral("create trigger %1 %2 on %3 for each row execute function %1()")
                    .arg(name, when, table));
}

}  // namespace pelorin::test
