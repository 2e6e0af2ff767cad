/*
 * Seeds an archive with supplies, documents and their incoherences with attachments, runs a
 * Transmissions service on a clock fixed at kNow, and reads the zips it writes back through
 * libzip. TransmissionsOf takes the gtest base as a template parameter, so one fixture serves
 * plain, parameterised and server-only tests. SetUp needs the archive open before seeding.
 * create() drives createNew with a namer that records the proposed name, and noTransmissionYet()
 * puts the data back between the cases of one test.
 */
#pragma once
// The transmissions' fixture: documents of every outcome marked to send from two
// supplies, with building and unit incoherences and their attachments; the service at a
// fixed moment; the zip it writes read back.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

#include <zip.h>

#include "desk/core/transmissions/Transmissions.h"
#include "support/TestArchive.h"

namespace pelorin::test {

// The service's clock always returns this moment, so records are dated 2024-03-07 and the proposed
// name reads "Trasmissione del 07/03/2024".
inline const QDateTime kNow(QDate(2024, 3, 7), QTime(9, 5, 2));
inline const QString kFinished = QStringLiteral(
    "Adesso sarà aperta una sessione di esplora risorse da dove è possibile prelevare il file");

// A file that cannot be opened reads as an empty array, so tests assert non-empty bytes before
// comparing.
inline QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Entries sit in a std::map, so keys() gives names in sorted order, e.g. F0000012.PDF before
// H501_0001.xml. allDeflated turns false on the first entry stored any other way.
struct ZipContent {
  bool ok = false;
  std::map<QString, QByteArray> entries;
  bool allDeflated = true;
};

// ok stays false only when the archive cannot be opened; an entry that cannot be opened ends the
// loop, keeping the entries read before it.
inline ZipContent readZip(const QString& path) {
  ZipContent out;
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
  if (!z) return out;
  const zip_int64_t n = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(z, zip_uint64_t(i), 0, &st);
    if (st.comp_method != ZIP_CM_DEFLATE) out.allDeflated = false;
    // Sized from the entry's stat, then filled by zip_fread.
    QByteArray data(qsizetype(st.size), '\0');
    zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
    if (!f) break;
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    out.entries[QString::fromUtf8(st.name)] = data;
  }
  zip_close(z);
  out.ok = true;
  return out;
}

inline std::vector<QString> keys(const ZipContent& zip) {
  std::vector<QString> names;
  for (const auto& [name, data] : zip.entries) names.push_back(name);
  return names;
}

// On the file (TransmissionsTest), on both archives (TransmissionsOnBoth), or on the
// server (TransmissionsOnServer).
template <class Base>
class TransmissionsOf : public Base {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    seed();
  }

  QString trasmissioni() { return t.context().paths.trasmissioni(); }
  QString zip1() { return QDir(trasmissioni()).filePath(QStringLiteral("H501_0001.zip")); }

  // Hidden entries are listed too and sorted by name, so leftover .tmp files and work folders show
  // in comparisons.
  QStringList folderEntries() {
    return QDir(trasmissioni()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  }

  // Every proposal is accepted with the same description, which is what lands in DESCRIZIONE.
  std::optional<QString> accept(const QString& proposed) {
    proposed_ = proposed;
    return QStringLiteral("Invio di marzo");
  }

  qint64 create() {
    return service.createNew([this](const QString& p) { return accept(p); });
  }

  // Back to before the first transmission.
  void noTransmissionYet() {
    // Detail rows go before their transmissions. Every document but 7 is marked again, giving the
    // seven marked rows the tests count; 7 keeps its seeded 'N'.
    t.exec("delete from TRASM_DETAIL");
    t.exec("delete from TRASM");
    t.exec("update ORVEL set DA_INVIARE = 'S', DATA_INVIO = null where ID_ORVEL <> 7");
    QDir(trasmissioni()).removeRecursively();
    t.messages.clear();
    t.shell.opened.clear();
  }

  QString orvel(const char* field, int id) {
    return t.value(QStringLiteral("select %1 from ORVEL where ID_ORVEL = ?").arg(QLatin1String(field)), {id})
        .toString();
  }

  void addDocument(int id, int pacchetto, const QString& prot, const QVariant& esito, const QVariant& tipo,
                   const QString& daInviare) {
    t.exec(
        QStringLiteral("insert into ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, ESITOCONTROLLO, TIPOCOERENZA, "
                       "DA_INVIARE) values (?, ?, ?, ?, ?, ?)"),
        {id, pacchetto, prot, esito, tipo, daInviare});
  }

  // Documents of each outcome from two supplies, inserted out of protocol order.
  void seed() {
    const QVariant null;
    t.exec(
        "insert into PACCHETTI (ID_PACCHETTO, STUN, DOC_PERIODO_RIF) values (1, 'H501_202301', '01/2023')");
    t.exec(
        "insert into PACCHETTI (ID_PACCHETTO, STUN, DOC_PERIODO_RIF) values (2, 'H501_202302', '02/2023')");
    // Eight documents: 7 is unmarked and 8 names supply 99, which has no row, so a transmission
    // carries the other six.
    addDocument(1, 1, "000000005", "AI", null, "S");
    addDocument(2, 1, "000000001", "DC", "C", "S");
    addDocument(3, 2, "000000002", "DC", "D", "S");
    addDocument(4, 2, "000000003", "DC", null, "S");
    addDocument(5, 1, "000000004", "DI", null, "S");
    addDocument(6, 1, "000000006", null, null, "S");
    addDocument(7, 1, "000000007", "DC", "C", "N");
    addDocument(8, 99, "000000008", "AI", null, "S");  // its supply row was deleted

    t.exec(
        "insert into ESITOFAB (ID_ESITOFAB, ID_ORVEL, SEZIONE_AMM, SEZIONE, FOGLIO, NUMERO, DENOMINATORE, "
        "SUBALTERNO, EDIFICIALITA, SOPRALLUOGO, ULTIMAZ_LAVORI, ALLEGATO, TIPO_ALLEGATO) "
        "values (12, 5, 'A', 'B', ' 12 ', '00345', '1', '0007', 'E', 'S', '2023-05-06', ?, 'PDF')",
        {pdf});
    t.exec(
        "insert into ESITOFAB (ID_ESITOFAB, ID_ORVEL, SEZIONE_AMM, SEZIONE, FOGLIO, NUMERO, DENOMINATORE, "
        "EDIFICIALITA, SOPRALLUOGO, ALLEGATO) values (13, 5, '', null, null, '', '', null, 'N', ?)",
        {QByteArray()});
    // Left over from an earlier "DI": a coherent document carries no incoherences.
    t.exec(
        "insert into ESITOFAB (ID_ESITOFAB, ID_ORVEL, FOGLIO, NUMERO, ALLEGATO, TIPO_ALLEGATO) "
        "values (14, 2, '1', '2', 'x', 'DOC')");
    t.exec(
        "insert into ESITOUIU (ID_ESITOUIU, ID_ORVEL, SEZIONE, FOGLIO, NUMERO, DENOMINATORE, SUBALTERNO, "
        "ULTIMAZ_LAVORI, SOPRALLUOGO, ALLEGATO, TIPO_ALLEGATO) "
        "values (3, 5, ?, '7', '8', '2', '3', '2022-12-31', 'S', ?, 'DOC')",
        {QString::fromUtf8("R&à"), doc});
    t.exec(
        "insert into ESITOUIU (ID_ESITOUIU, ID_ORVEL, FOGLIO, NUMERO, FLAG_CONSISTENZA, FLAG_CLASSAMENTO) "
        "values (4, 5, ?, 'a<b>', 'S', 'S')",
        {QString::fromLatin1(" 1\x01")});
    t.moveKeysPastRows();
  }

  // Members initialise in declaration order, so t exists before service takes its context.
  TestArchive t{archiveOf<Base>()};
  Transmissions service{t.context(), [] { return kNow; }};
  QString proposed_;
  // The explicit length of 19 keeps the embedded NUL and control bytes that a C string would cut
  // off.
  const QByteArray pdf = QByteArray("%PDF-1.4 fixture\x00\x01\x02", 19);
  const QByteArray doc = QByteArrayLiteral("\xD0\xCF\x11\xE0 word fixture");
};
using TransmissionsTest = TransmissionsOf<::testing::Test>;
using TransmissionsOnBoth = TransmissionsOf<::testing::TestWithParam<pelorin::ArchiveKind>>;
// Fixes the archive kind to Server for TransmissionsOnServer.
struct ServerOnly : ::testing::Test {
  static constexpr pelorin::ArchiveKind kArchive = pelorin::ArchiveKind::Server;
};
using TransmissionsOnServer = TransmissionsOf<ServerOnly>;

}  // namespace pelorin::test
