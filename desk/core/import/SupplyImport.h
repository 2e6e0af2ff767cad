#pragma once
// Importing the municipality's supplies from a folder: listing the supply zips, then,
// for every ticked one, one transaction that claims the supply from other desks sharing a
// server archive (ArchiveLocks.h), adds its PACCHETTI row, unpacks its three packages
// below FORNITURE/<STUN>/ and reads its files into ORVEL, UIU, DM and SC.
// A supply that fails leaves no rows and no folder behind; the others go on. The
// packages are unpacked (on a thread of their own, while the rows are read) into a
// temporary folder beside FORNITURE/<STUN>/, moved into place just before the commit
// (see SupplyFolders.h for what a killed import leaves and who removes it). After each
// commit the archive's check note vouches for DM and SC as the import left them, so the
// next import need not check them in full again (see ArchiveTables.h).

#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "desk/core/context/DeskContext.h"
#include "desk/core/context/Outcome.h"
#include "desk/core/import/ImportProgress.h"

namespace pelorin {

class ArchiveTransaction;

namespace disk {
class FileSystemSync;
}

struct SupplyItem {
  QString name;  // as listed: the zip's name
  bool ticked = true;
};

// InUse: another desk is importing the supply now (on a server archive).
// Unknown: the server's answer to the commit was lost and the server could not be asked
// whether it recorded the supply (the clerk is told how to find out).
enum class SupplyResult { Imported, AlreadyAcquired, Failed, NotTicked, InUse, Unknown };

class SupplyImport {
 public:
  explicit SupplyImport(DeskContext& context);

  // Opens DM and SC, which only the import needs, repairing them when damaged; fails
  // with the reason to tell when one cannot be opened. Nothing to open without the
  // archive's tables (some tests).
  Outcome openTables();

  // The municipality's code must be set before a folder is chosen; tells the user
  // when it is not.
  bool belfioreReady();

  // The supply zips of `folder` named after the municipality: <BELFIORE>_??????_40.zip
  // as they are, then <BELFIORE>_??????_40_1.zip by their first 16 characters + ".zip".
  // Names are compared without regard to case; the code is taken literally.
  QStringList listSupplies(const QString& folder) const;

  // Imports the ticked items in order and tells the user what happened; the final
  // message ends the run.
  QList<SupplyResult> importSupplies(const QString& folder, const QList<SupplyItem>& items,
                                     ImportProgress* progress);

  // One supply, without the final message.
  SupplyResult importSupply(const QString& folder, const QString& item, ImportProgress* progress);

  // Why the most recent failed supply failed: the second line of its message, and
  // written with the supply's name to the program's log.
  const QString& lastError() const { return lastError_; }

  // Runs once the supply's folder is in place, just before the commit (a test kills
  // the import there).
  void setBeforeCommit(std::function<void()> hook) { beforeCommit_ = std::move(hook); }

 private:
  // Where the supply being imported is unpacked, and whether it is already in place.
  struct Unpacking {
    Unpacking();
    ~Unpacking();
    QString temporary;
    bool inPlace = false;
    // Held on FORNITURE from before the first file is unpacked: the one descriptor
    // whose syncs vouch for the supply's files.
    std::unique_ptr<disk::FileSystemSync> sync;
    int writtenAheadError = 0;  // the first its early writes met, once they ended
  };
  struct SupplyHeaders;
  std::optional<SupplyResult> claimSupply(ArchiveTransaction& transaction, const QString& stun);
  static QString lostConnectionText(const QString& stun, bool folderRemoved, const QSqlError& cause);
  void log(QString line) const;
  static Outcome onTheDisk(Unpacking& unpacking, const QString& supplyFolder);
  SupplyResult commitSupply(ArchiveTransaction& transaction, const Outcome& outcome, const QString& stun,
                            const Unpacking& unpacking);
  Outcome importInTransaction(const QString& folder, const QString& stun, ImportProgress* progress,
                              Unpacking& unpacking);
  Outcome makeFolders(const QString& stun, Unpacking& unpacking);
  Outcome unpackAndRead(const QString& folder, const QString& stun, qint64 supplyId, ImportProgress* progress,
                        Unpacking& unpacking, SupplyHeaders& headers);
  Outcome recordSupply(qint64 supplyId, const QString& stun, const QString& supplyFolder,
                       const SupplyHeaders& headers);
  QString belfiore() const;

  DeskContext& context_;
  QString lastError_;
  QSqlError rowsError_;  // the server's refusal of the supply's rows, this import's
  std::function<void()> beforeCommit_;
};

}  // namespace pelorin
