// A day at the office, through the installed program folder: this month's supply is
// imported, both documents are shown as PDF by the real batch PDF maker, their checks
// are recorded and marked to send, and the response file goes into trasmissioni/.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include <zip.h>

#include "OfficeSupply.h"
#include "desk/core/frame/ComuniList.h"
#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/MunicipalityPick.h"
#include "desk/core/import/SupplyImport.h"
#include "desk/core/review/OutcomeSave.h"
#include "desk/core/review/OutcomeSession.h"
#include "desk/core/review/PackagesModel.h"
#include "desk/core/review/PdfView.h"
#include "desk/core/review/PlanFiles.h"
#include "desk/core/review/ReferenceList.h"
#include "desk/core/review/UnitDetail.h"
#include "desk/core/transmissions/Transmissions.h"
#include "desk/gui/DesktopShell.h"
#include "support/RecordingMessages.h"
#include "support/RecordingShell.h"
#include "support/TestArchive.h"
#include "support/TestServer.h"

namespace pelorin::test {
namespace {

namespace office = pelorin::test::office;

const QDateTime kNow(QDate(2024, 4, 15), QTime(16, 40, 5));

struct ToolRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

ToolRun runTool(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  ToolRun r;
  if (!p.waitForStarted(-1) || !p.waitForFinished(-1)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

std::map<QString, QByteArray> readZip(const QString& path) {
  std::map<QString, QByteArray> entries;
  int code = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
  if (!z) return entries;
  for (zip_int64_t i = 0, n = zip_get_num_entries(z, 0); i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0) break;
    QByteArray data(qsizetype(st.size), '\0');
    zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
    if (!f) break;
    const zip_int64_t got = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (got != zip_int64_t(st.size)) break;
    entries[QString::fromUtf8(st.name)] = data;
  }
  zip_close(z);
  return entries;
}

// Copies the installed program folder. Other tests run the installed maker meanwhile:
// what its work folder holds at this moment is theirs, so OUT/ starts empty, as installed.
bool copyProgramFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path out = fs::path("OrvelPDF") / "OUT";
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(from);
    if (relative == out) {
      it.disable_recursion_pending();
      fs::create_directories(to / relative, ec);
    } else if (it->is_directory()) {
      fs::create_directories(to / relative, ec);
    } else {
      fs::copy_file(it->path(), to / relative, ec);
    }
    if (ec) {
      ADD_FAILURE() << it->path() << ": " << ec.message();
      return false;
    }
  }
  if (ec) ADD_FAILURE() << from << ": " << ec.message();
  return !ec;
}

// The inspector's report, as the office attaches it to an incoherence.
QByteArray inspectionReport() {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    writer.setTitle(QStringLiteral("Verbale di sopralluogo - protocollo ") + office::kVariation);
    painter.drawRect(QRect(200, 200, 4000, 2000));  // a sketch of the building as found
  }
  return pdf;
}

// The day on the archive file the installation makes, and on a server archive made as
// the office's administrator makes it, with the same register of municipalities.
class OfficeDay : public ::testing::TestWithParam<ArchiveKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid());
    if (qEnvironmentVariableIsSet("OFFICE_DAY_KEEP")) work_.setAutoRemove(false);  // for a look at the files
    // The office's own program folder, laid out as the installation leaves it, in a
    // folder named as an Italian office may name it (no blank: the maker refuses one).
    programFolder_ = work_.filePath(QStringLiteral("sede_dell'ente_città/PELORIN"));
    ASSERT_TRUE(copyProgramFolder(PELORIN_TEST_INSTALL, QFile::encodeName(programFolder_).toStdString()));
    if (GetParam() == ArchiveKind::Server) {
      ASSERT_NO_FATAL_FAILURE(putArchiveOnServer());
    }
    incoming_ = work_.filePath(QStringLiteral("arrivi"));
    ASSERT_TRUE(QDir().mkpath(incoming_));

    // The maker runs for real; what the shell opens is only recorded.
    shell_.onRun = [](const RecordingShell::Run& r) {
      return DesktopShell().run(r.program, r.arguments, r.workingFolder, r.timeLimit);
    };
    desk_ = std::make_unique<DataModule>(programFolder_, messages_, shell_);
    ASSERT_TRUE(desk_->start()) << messages_.texts().join(u'\n').toStdString();
    // The settings of the first run: the municipality picked from the installed register.
    QSqlQuery comune(db());
    comune.prepare(QStringLiteral("select CODICE, NOME, PROV, CAP from COMUNI where NOME = ?"));
    comune.addBindValue(QStringLiteral("Reggio nell'Emilia"));
    ASSERT_TRUE(comune.exec() && comune.next());
    const MunicipalityPick pick = pickFromComune(comune.value(0).toString(), comune.value(1).toString(),
                                                 comune.value(2).toString(), comune.value(3).toString());
    EnteSettings& ente = desk_->settings().ente;
    ente.denominazione = pick.denominazione.toUpper();
    ente.cap = pick.cap.toUpper();
    ente.citta = pick.citta.toUpper();
    ente.provincia = pick.provincia.toUpper();
    ente.belfiore = pick.codice.toUpper();
    ente.indirizzo = QStringLiteral("PIAZZA PRAMPOLINI 1");
    EXPECT_EQ(checkEnte(ente), QStringList());
    ASSERT_EQ(ente.belfiore, office::kBelfiore);
    desk_->settings().primaEsecuzione = false;
  }

  void TearDown() override {
    if (desk_) desk_->end();
    desk_.reset();
  }

  // The server's archive made, its register filled from the installed list, and the
  // settings file naming its service.
  void putArchiveOnServer() {
    server_ = std::make_unique<TestServer>();
    ASSERT_TRUE(server_->ok()) << server_->error().toStdString();
    ASSERT_TRUE(server_->makeArchive());
    ASSERT_TRUE(server_->exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(server_->exec(QStringLiteral("DELETE FROM COMUNI")));
    const Outcome filled = insertComuni(server_->db(), QStringLiteral(PELORIN_COMUNI_LIST));
    ASSERT_TRUE(filled.ok) << filled.message.toStdString();
    ASSERT_TRUE(server_->exec(QStringLiteral("COMMIT")));
    QFile ini(QDir(programFolder_).filePath(QStringLiteral("PELORIN.INI")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("\r\n[ARCHIVIO]\r\nSERVIZIO=" + TestServer::service().toUtf8() + "\r\n");
  }

  DeskContext& ctx() { return desk_->context(); }
  QSqlDatabase db() { return ctx().db; }

  QVariant value(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db());
    q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec() || !q.next()) {
      ADD_FAILURE() << sql.toStdString();
      return {};
    }
    return q.value(0);
  }

  // Messages shown since the last call.
  QStringList shown() {
    const QStringList texts = messages_.texts();
    messages_.clear();
    return texts;
  }

  void importSupply();
  void showDocuments(PackagesModel& packages);
  void recordOutcomes(PackagesModel& packages);
  void transmit();

  std::unique_ptr<TestServer> server_;
  QTemporaryDir work_;
  QString programFolder_;
  QString incoming_;
  RecordingMessages messages_;
  RecordingShell shell_;
  std::unique_ptr<DataModule> desk_;
  QByteArray report_;
};

// "Lettura forniture": the folder of this month's zips, every supply ticked.
void OfficeDay::importSupply() {
  QString error;
  ASSERT_TRUE(office::writeSupply(incoming_, &error)) << error.toStdString();

  SupplyImport import(ctx());
  ASSERT_TRUE(import.belfioreReady());
  const QStringList listed = import.listSupplies(incoming_);
  ASSERT_EQ(listed, QStringList{office::kStun + QStringLiteral("_40_1.zip")});
  for (const QString& table : {QStringLiteral("DM"), QStringLiteral("SC")})
    ASSERT_TRUE(ctx().tables->openTableWithRepair(table)) << table.toStdString();
  QList<SupplyItem> items;
  for (const QString& name : listed) items.append({name, true});
  EXPECT_EQ(import.importSupplies(incoming_, items, nullptr), QList<SupplyResult>{SupplyResult::Imported})
      << import.lastError().toStdString();
  EXPECT_EQ(shown(), QStringList{QStringLiteral("Procedura di lettura terminata")});

  const QString supplyFolder = ctx().paths.supplyFolder(office::kStun);
  EXPECT_EQ(value(QStringLiteral("select PATH from PACCHETTI where STUN = ?"), {office::kStun}).toString(),
            supplyFolder);
  EXPECT_EQ(value(QStringLiteral("select count(*) from UIU")).toInt(), office::kUnits);
  EXPECT_EQ(value(QStringLiteral("select count(*) from DM")).toInt(),
            office::kUnits * office::kPolygonsPerUnit);

  // The unit detail finds the variation's floor plan among the unpacked sheets.
  UnitDetail unit(db());
  ASSERT_TRUE(
      unit.open(value(QStringLiteral("select ID_UIU from UIU where ID_IMMOBILE = 5101")).toLongLong()));
  ASSERT_EQ(unit.sheets()->rowCount(), 1);
  const QString plan =
      preparePlanCopy(ctx().paths, supplyFolder, unit.sheetName(0), unit.sheetNumber(0)).path;
  EXPECT_FALSE(QImage(plan).isNull()) << plan.toStdString();
}

// "Visualizza scheda (PDF)" on each document, twice.
void OfficeDay::showDocuments(PackagesModel& packages) {
  ASSERT_EQ(packages.documents()->rowCount(), 2);
  for (int row = 0; row < 2; ++row) {
    const QString protocol = packages.documents()->record(row).value(QStringLiteral("PROTOCOLLO")).toString();
    const QString data = packages.documents()->record(row).value(QStringLiteral("PATH")).toString();
    SCOPED_TRACE(protocol.toStdString());
    EXPECT_EQ(QFileInfo(data).absolutePath(),
              ctx().paths.supplyFolder(office::kStun) + QStringLiteral("/DOC"));

    const qsizetype runs = shell_.runs.size();
    ASSERT_TRUE(packages.showPdf(row)) << shown().join(u'\n').toStdString();
    EXPECT_EQ(shell_.runs.size(), runs + 1);
    const QString pdf = existingDocumentPdf(data);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(QFileInfo(pdf).absolutePath(), QFileInfo(data).absolutePath());
    EXPECT_EQ(shell_.opened.last(), pdf);

    const ToolRun text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QString content = QString::fromUtf8(text.out);
    const int pages = int(content.count(QLatin1Char('\f')));
    ASSERT_GT(pages, 0);
    // Every page's heading names the municipality, and its footer the page and the total.
    for (int page = 1; page <= pages; ++page) {
      const QString sheet = content.section(QLatin1Char('\f'), page - 1, page - 1);
      const QRegularExpression footer(QStringLiteral("pag\\.\\s+%1\\s+di\\s+%2\\b").arg(page).arg(pages));
      EXPECT_TRUE(sheet.contains(office::kRegisterName)) << page << ": " << sheet.toStdString();
      EXPECT_TRUE(sheet.contains(footer)) << page << ": " << sheet.toStdString();
    }
    if (protocol == office::kNewBuilding) {
      EXPECT_TRUE(content.contains(office::kAddress)) << content.toStdString();
    }

    // Asked again: the PDF beside the data file is opened as it is.
    ASSERT_TRUE(packages.showPdf(row));
    EXPECT_EQ(shell_.runs.size(), runs + 1);
    EXPECT_EQ(shell_.opened.last(), pdf);
  }
  EXPECT_EQ(shown(), QStringList());
  // The maker leaves nothing of the documents in its work folder, only the engine's trace line.
  EXPECT_EQ(QDir(ctx().paths.orvelPdfFolder() + QStringLiteral("/OUT")).entryList(QDir::Files),
            QStringList{QStringLiteral("NCSTEP.DAT")});
}

// "Esito Controllo" on both documents, as the outcome dialog saves them.
void OfficeDay::recordOutcomes(PackagesModel& packages) {
  const int newBuilding = packages.documentRow(
      value(QStringLiteral("select ID_ORVEL from ORVEL where PROTOCOLLO = ?"), {office::kNewBuilding})
          .toLongLong());
  const int row = packages.enterOutcome(newBuilding, [this](OutcomeSession& s) {
    s.outcome().esito = QStringLiteral("DC");
    s.outcome().tipoCoerenza = QStringLiteral("C");
    messages_.answer(true);  // "Si vogliono inviare i dati con la prossima trasmissione?"
    return saveOutcome(s, s.rows(IncoherenceKind::Building), s.rows(IncoherenceKind::Unit), messages_) ==
           SaveStep::Saved;
  });
  EXPECT_EQ(row, newBuilding);

  // The variation: the building is not as declared; the reference is the one of
  // the document's units, and the inspector's report goes with it.
  report_ = inspectionReport();
  const QString reportFile = work_.filePath(QStringLiteral("verbale.pdf"));
  {
    QFile f(reportFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(report_);
  }
  const qint64 variationId =
      value(QStringLiteral("select ID_ORVEL from ORVEL where PROTOCOLLO = ?"), {office::kVariation})
          .toLongLong();
  int variation = packages.documentRow(variationId);
  variation = packages.enterOutcome(variation, [&](OutcomeSession& s) {
    ReferenceList references;
    EXPECT_TRUE(references.fill(s.database(), s.outcome().protocollo));
    if (!references.single()) {
      ADD_FAILURE() << "references: " << references.size();
      return false;
    }
    IncoherenceRow building;
    building.ref = referenceForRow(*references.single());
    building.sopralluogo = QStringLiteral("S");
    building.ultimazLavori = QDate(2024, 2, 20);
    EXPECT_EQ(loadAttachment(reportFile, building.allegato), AttachResult::Loaded);
    EXPECT_TRUE(s.insert(IncoherenceKind::Building, building)) << s.lastError().toStdString();
    s.outcome().esito = QStringLiteral("DI");
    messages_.answer(false);  // marked later from the list
    return saveOutcome(s, s.rows(IncoherenceKind::Building), s.rows(IncoherenceKind::Unit), messages_) ==
           SaveStep::Saved;
  });
  ASSERT_GE(variation, 0);
  // "Invia/Non inviare".
  ASSERT_TRUE(packages.toggleSend(variation));
  EXPECT_EQ(shown(),
            QStringList({QStringLiteral("Si vogliono inviare i dati con la prossima trasmissione?"),
                         QStringLiteral("Si vogliono inviare i dati con la prossima trasmissione?")}));

  QSqlQuery q(db());
  ASSERT_TRUE(
      q.exec(QStringLiteral("select PROTOCOLLO, ESITOCONTROLLO, DA_INVIARE from ORVEL order by PROTOCOLLO")));
  QStringList marks;
  while (q.next()) marks << q.value(0).toString() + ' ' + q.value(1).toString() + ' ' + q.value(2).toString();
  EXPECT_EQ(marks, QStringList({office::kNewBuilding + " DC S", office::kVariation + " DI S"}));
}

// "Crea nuova trasmissione".
void OfficeDay::transmit() {
  Transmissions transmissions(ctx(), [] { return kNow; });
  const qint64 id = transmissions.createNew([](const QString& proposed) -> std::optional<QString> {
    EXPECT_EQ(proposed, QStringLiteral("Trasmissione del 15/04/2024"));
    return proposed;
  });
  ASSERT_GT(id, 0) << shown().join(u'\n').toStdString();
  const QString zip = ctx().paths.trasmissioni() + QStringLiteral("/H223_0001.zip");
  const QStringList reported = shown();
  ASSERT_EQ(reported.size(), 1);
  EXPECT_TRUE(reported[0].startsWith(QStringLiteral("Creazione file terminata in: ") + zip))
      << reported[0].toStdString();
  EXPECT_EQ(shell_.opened.last(), ctx().paths.trasmissioni());
  EXPECT_EQ(value(QStringLiteral("select ZIPFILE from TRASM where ID_TRASM = ?"), {id}).toString(), zip);
  // The work folder is gone: the zip is all there is.
  EXPECT_EQ(QDir(ctx().paths.trasmissioni()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("H223_0001.zip")});

  const qint64 incoherence = value(QStringLiteral("select ID_ESITOFAB from ESITOFAB")).toLongLong();
  const QString attachment = QStringLiteral("F%1.PDF").arg(incoherence, 7, 10, QLatin1Char('0'));
  const std::map<QString, QByteArray> entries = readZip(zip);
  ASSERT_EQ(entries.size(), 2u) << zip.toStdString();
  ASSERT_TRUE(entries.contains(QStringLiteral("H223_0001.xml")));
  ASSERT_TRUE(entries.contains(attachment));
  EXPECT_EQ(entries.at(attachment), report_);

  const QString xmlFile = work_.filePath(QStringLiteral("H223_0001.xml"));
  {
    QFile f(xmlFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(entries.at(QStringLiteral("H223_0001.xml")));
  }
  const ToolRun lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xmlFile});
  EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
  const QString xml = QString::fromUtf8(entries.at(QStringLiteral("H223_0001.xml")));
  for (const QString& line :
       {QStringLiteral("<Comune>H223</Comune>"),
        QStringLiteral("<ProtocolloRegistrazione>%1</ProtocolloRegistrazione>").arg(office::kNewBuilding),
        QStringLiteral("<CoerenzaCompleta>true</CoerenzaCompleta>"),
        QStringLiteral("<ProtocolloRegistrazione>%1</ProtocolloRegistrazione>").arg(office::kVariation),
        QStringLiteral("<Foglio>20</Foglio>"), QStringLiteral("<Numero>77</Numero>"),
        QStringLiteral("<Sopralluogo>true</Sopralluogo>"),
        QStringLiteral("<UltimazioneLavori>2024-02-20</UltimazioneLavori>"),
        QStringLiteral("<NomeAllegato>%1</NomeAllegato>").arg(attachment),
        QStringLiteral("<TotaleAllegati>1</TotaleAllegati>")})
    EXPECT_TRUE(xml.contains(line + QStringLiteral("\r\n"))) << line.toStdString() << "\n"
                                                             << xml.toStdString();

  // Both documents went out today and wait for nothing more.
  EXPECT_EQ(
      value(QStringLiteral("select count(*) from ORVEL where DA_INVIARE = 'N' and DATA_INVIO = '2024-04-15'"))
          .toInt(),
      2);
}

TEST_P(OfficeDay, SupplyImportedShownCheckedAndSent) {
  ASSERT_NO_FATAL_FAILURE(importSupply());
  {
    PackagesModel packages(ctx());  // "Pacchetti dati"
    packages.reload();
    ASSERT_NO_FATAL_FAILURE(showDocuments(packages));
    ASSERT_NO_FATAL_FAILURE(recordOutcomes(packages));
  }
  ASSERT_NO_FATAL_FAILURE(transmit());

  // The next morning the program starts again where the office left it.
  const EnteSettings yesterday = desk_->settings().ente;
  desk_->end();
  desk_ = std::make_unique<DataModule>(programFolder_, messages_, shell_);
  ASSERT_TRUE(desk_->start()) << shown().join(u'\n').toStdString();
  EXPECT_EQ(shown(), QStringList());
  EXPECT_FALSE(desk_->settings().primaEsecuzione);
  EXPECT_EQ(desk_->settings().ente.belfiore, yesterday.belfiore);
  EXPECT_EQ(desk_->settings().ente.denominazione, yesterday.denominazione);
  EXPECT_EQ(desk_->settings().ente.citta, yesterday.citta);
  PackagesModel packages(ctx());
  packages.reload();
  ASSERT_EQ(packages.documents()->rowCount(), 2);
  for (int row = 0; row < 2; ++row)
    EXPECT_EQ(packages.documents()->record(row).value(QStringLiteral("DATA_INVIO")).toString(),
              QStringLiteral("2024-04-15"));
}

INSTANTIATE_TEST_SUITE_P(Archives, OfficeDay, archiveKinds(), archiveKindName);

}  // namespace
}  // namespace pelorin::test
