/*
 * Loads the municipality register from a semicolon-separated list and serves it to a picker.
 * readComuniList parses the file into rows, finding the four wanted columns by their header names.
 * insertComuni writes those rows with one prepared statement inside whatever transaction the
 * caller holds, and fillComuni wraps that step in a transaction of its own. ComuniListModel reads
 * the table back sorted by name and fetches every row, so its linear lookups by id and by name
 * prefix see the whole register.
 */
#include "desk/core/frame/ComuniList.h"

#include <QFile>
#include <QSqlError>
#include <QStringList>

#include <algorithm>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"

namespace pelorin {

Outcome fillComuni(QSqlDatabase& db, const QString& csvFile, int* rows) {
  ArchiveTransaction transaction(db);
  if (!transaction.begin())
    return Outcome::failure(QStringLiteral("Errore nel caricamento dei comuni: %1")
                                .arg(asSentences(archiveErrorText(transaction.error()))));
  // The rows go in inside the transaction begun above, and this returns before the commit when any
  // row fails.
  if (const Outcome inserted = insertComuni(db, csvFile, rows); !inserted) return inserted;
  // Committed but not confirmed by the disk is filled: the register is filled at
  // installation, which a power cut would have the installer repeat anyway.
  if (transaction.commit() == ArchiveWrite::NotDone)
    return Outcome::failure(QStringLiteral("Errore nel caricamento dei comuni: %1")
                                .arg(asSentences(archiveErrorText(transaction.error()))));
  return Outcome::success();
}

Outcome readComuniList(const QString& csvFile, QList<ComuneRow>* rows) {
  // The output is emptied first, so a failure leaves it empty rather than holding an earlier list.
  rows->clear();
  QFile f(csvFile);
  if (!f.open(QIODevice::ReadOnly))
    return Outcome::failure(QStringLiteral("Impossibile leggere l'elenco dei comuni: %1").arg(csvFile));
  // Carriage returns are dropped so CRLF files split the same way. Blank lines, a trailing newline
  // among them, are skipped, so the row number in a failure counts only non-empty lines.
  const QStringList lines = QString::fromUtf8(f.readAll()).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
  if (lines.isEmpty())
    return Outcome::failure(QStringLiteral("L'elenco dei comuni è vuoto: %1").arg(csvFile));
  const QStringList header = lines.first().split(u';');
  // Columns are found by name, so their order in the file does not matter. For example, the header
  // "nome;belfiore;sigla;cap" gives at = {1,0,2,3}.
  const qsizetype at[] = {header.indexOf(QStringLiteral("belfiore")), header.indexOf(QStringLiteral("nome")),
                          header.indexOf(QStringLiteral("sigla")), header.indexOf(QStringLiteral("cap"))};
  // The smallest index is -1 exactly when some name is missing, so one check covers all four
  // columns.
  if (*std::min_element(std::begin(at), std::end(at)) < 0)
    return Outcome::failure(
        QStringLiteral("Intestazione dell'elenco dei comuni non valida: %1").arg(csvFile));
  // A row only needs fields up to the rightmost wanted column. With at = {1,0,2,3}, needed is 4,
  // and any fields beyond it are ignored.
  const qsizetype needed = *std::max_element(std::begin(at), std::end(at)) + 1;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList cols = lines[i].split(u';');
    // A short row discards what was collected so far, so the caller gets either every row or none.
    if (cols.size() < needed) {
      rows->clear();
      return Outcome::failure(
          QStringLiteral("Riga %1 dell'elenco dei comuni non valida: %2").arg(i + 1).arg(csvFile));
    }
    rows->append({cols[at[0]], cols[at[1]], cols[at[2]], cols[at[3]]});
  }
  return Outcome::success();
}

Outcome insertComuni(const QSqlDatabase& db, const QString& csvFile, int* rows) {
  QList<ComuneRow> list;
  if (const Outcome read = readComuniList(csvFile, &list); !read) return read;
  ArchiveQuery q(db);
  // The statement is prepared once. For each exec, the four addBindValue calls fill the
  // placeholders in order.
  q.prepare(QStringLiteral("INSERT INTO COMUNI (CODICE, NOME, PROV, CAP) VALUES (?, ?, ?, ?)"));
  for (const ComuneRow& row : list) {
    q.addBindValue(row.codice);
    q.addBindValue(row.nome);
    q.addBindValue(row.prov);
    q.addBindValue(row.cap);
    // The first failing row stops the loop and reports the archive's error.
    if (!q.exec())
      return Outcome::failure(QStringLiteral("Errore nel caricamento dei comuni: %1")
                                  .arg(asSentences(archiveErrorText(q.lastError()))));
  }
  // The count is written only on full success, and `rows` may be null.
  if (rows) *rows = int(list.size());
  return Outcome::success();
}

void ComuniListModel::read(const QSqlDatabase& db) {
  ArchiveQuery q(db);
  q.exec(QStringLiteral("SELECT NOME, CODICE, PROV, CAP, ID FROM COMUNI ORDER BY NOME, ID"));
  // The SELECT order matches the Column enum (NOME 0, CODICE 1, PROV 2, CAP 3, ID 4). Fetching
  // until canFetchMore is false makes rowCount the whole register, not the first batch.
  setQuery(q.takeRows());
  while (canFetchMore()) fetchMore();
}

// A row out of range gives an invalid index, whose empty QVariant converts to 0.
qint64 ComuniListModel::idAt(int row) const { return data(index(row, kId)).toLongLong(); }

int ComuniListModel::rowOfId(qint64 id) const {
  for (int r = 0; r < rowCount(); ++r)
    if (idAt(r) == id) return r;
  return -1;
}

// A linear scan over name-ordered rows, so the first match is the alphabetically first name with
// that prefix. An empty `name` matches row 0.
int ComuniListModel::rowStartingWith(const QString& name) const {
  for (int r = 0; r < rowCount(); ++r)
    if (data(index(r, kNome)).toString().startsWith(name, Qt::CaseInsensitive)) return r;
  return -1;
}

MunicipalityPick ComuniListModel::pickAt(int row) const {
  const auto at = [&](int column) { return data(index(row, column)).toString(); };
  return pickFromComune(at(kCodice), at(kNome), at(kProv), at(kCap));
}

}  // namespace pelorin
