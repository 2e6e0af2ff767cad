#pragma once
// The rural-buildings dialog: reads .TER, .TIT and .SOG files into the archive and
// lists the parcels and the subjects; prints the sheet of the chosen subject. Made once
// at start; each showing opens the lists and each closing closes them.

#include <QDialog>
#include <functional>

#include "desk/core/context/DeskContext.h"
#include "desk/core/rural/RuralFiles.h"

class QProgressBar;
class QTableView;
class QToolButton;

namespace pelorin {

class ArchiveListModel;
class BandedHeader;
class EditableTables;

class TdlgEdRurali : public QDialog {
  Q_OBJECT
 public:
  explicit TdlgEdRurali(DeskContext& context, QWidget* parent = nullptr);
  ~TdlgEdRurali() override;

  // Asks for the file of a kind; empty when the user cancels. A file dialog unless
  // a test sets its own.
  using FileChooser = std::function<QString(RuralKind)>;
  void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

  QTableView* parcelsGrid() const { return gridTer_; }
  QTableView* subjectsGrid() const { return gridSog_; }

 public slots:
  void JvXPBar1Items0Click();  // "Lettura file .TER"
  void JvXPBar1Items1Click();  // "Lettura file TIT"
  void JvXPBar1Items2Click();  // "Lettura file SOG"
  void AdvGlowButton1Click();  // "Stampa scheda"

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void formShow();
  void readList(ArchiveListModel* list, const QString& name);
  void formClose();
  void readFile(RuralKind kind);
  QString chooseFile(RuralKind kind);
  void setBusy(bool busy);
  // The lists' pending edits written, under the wait cursor. False when refused (told).
  bool postEdits();

  DeskContext& ctx_;
  FileChooser chooser_;
  bool busy_ = false;
  EditableTables* edits_ = nullptr;  // while shown
  ArchiveListModel* ter_ = nullptr;
  ArchiveListModel* sog_ = nullptr;
  QTableView* gridTer_ = nullptr;
  BandedHeader* bandsTer_ = nullptr;
  QTableView* gridSog_ = nullptr;
  QList<QToolButton*> buttons_;
  QProgressBar* ProgressBar1 = nullptr;
};

}  // namespace pelorin
