#pragma once
// Supplies, documents and units written straight into a fresh archive.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "support/TestArchive.h"

namespace pelorin::test {

qint64 addSupply(TestArchive& t, const QString& stun, int anno, int mese, const QString& path = QString(),
                 const QString& periodo = QString());
qint64 addDocument(TestArchive& t, qint64 idPacchetto, const QString& protocollo,
                   const QString& path = QString(), const QString& esito = QString(),
                   const QString& daInviare = QStringLiteral("N"), const QVariant& dataInvio = QVariant());
// `fields` adds UIU columns by name.
qint64 addUnit(TestArchive& t, qint64 idPacchetto, const QString& protocollo, int idImmobile,
               const QVariantMap& fields = {});
qint64 lastId(TestArchive& t, const QString& table, const QString& key);

}  // namespace pelorin::test
