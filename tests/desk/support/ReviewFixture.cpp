/*
 * Inserts supply, document and unit rows straight into a test archive and answers each new row's
 * key. Every insert is followed by lastId, which reads the largest key of the table, so the answer
 * is the new row's key only while keys grow and nothing else inserts in between.
 */
#include "support/ReviewFixture.h"

namespace pelorin::test {

qint64 lastId(TestArchive& t, const QString& table, const QString& key) {
  return t.value(QStringLiteral("select max(%1) from %2").arg(key, table)).toLongLong();
}

qint64 addSupply(TestArchive& t, const QString& stun, int anno, int mese, const QString& path,
                 const QString& periodo) {
  t.exec(QStringLiteral(
             "insert into PACCHETTI (STUN, ANNO, MESE, PATH, DOC_PERIODO_RIF) values (?, ?, ?, ?, ?)"),
         {stun, anno, mese, path, periodo});
  return lastId(t, QStringLiteral("PACCHETTI"), QStringLiteral("ID_PACCHETTO"));
}

qint64 addDocument(TestArchive& t, qint64 idPacchetto, const QString& protocollo, const QString& path,
                   const QString& esito, const QString& daInviare, const QVariant& dataInvio) {
  // A null esito or daInviare is bound as SQL NULL; the default daInviare "N" is not null and is
  // written as given. Every document gets the same fixed description.
  t.exec(QStringLiteral(
             "insert into ORVEL (ID_PACCHETTO, PROTOCOLLO, DESCRIZIONE, PATH, DA_INVIARE, ESITOCONTROLLO, "
             "DATA_INVIO) values (?, ?, ?, ?, ?, ?, ?)"),
         {idPacchetto, protocollo, QStringLiteral("Fornitura relativa a: 12/2023"), path,
          daInviare.isNull() ? QVariant() : QVariant(daInviare),
          esito.isNull() ? QVariant() : QVariant(esito), dataInvio});
  return lastId(t, QStringLiteral("ORVEL"), QStringLiteral("ID_ORVEL"));
}

qint64 addUnit(TestArchive& t, qint64 idPacchetto, const QString& protocollo, int idImmobile,
               const QVariantMap& fields) {
  // Three fixed columns, then one column per fields entry in the map's key order: {FOGLIO, NUMERO}
  // gives "ID_PACCHETTO,PROTOCOLLO,ID_IMMOBILE,FOGLIO,NUMERO" with five ? marks, bound in that
  // same order.
  QStringList cols{QStringLiteral("ID_PACCHETTO"), QStringLiteral("PROTOCOLLO"),
                   QStringLiteral("ID_IMMOBILE")};
  QVariantList values{idPacchetto, protocollo, idImmobile};
  QStringList marks{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    cols << it.key();
    values << it.value();
    marks << QStringLiteral("?");
  }
  t.exec(QStringLiteral("insert into UIU (%1) values (%2)")
             .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         values);
  return lastId(t, QStringLiteral("UIU"), QStringLiteral("ID_UIU"));
}

}  // namespace pelorin::test
