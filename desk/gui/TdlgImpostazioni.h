#pragma once
// The settings dialog: the office's data, checked on "Salva", stored in memory and
// written at once through the settings writer.

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "desk/core/context/Messages.h"
#include "desk/core/frame/DeskSettings.h"
#include "desk/core/frame/MunicipalityPick.h"

class QLineEdit;
class QPushButton;

namespace pelorin {

class TdlgImpostazioni : public QDialog {
  Q_OBJECT
 public:
  TdlgImpostazioni(DeskSettings& settings, Messages& messages, QWidget* parent = nullptr);

  // How "Seleziona..." asks for a municipality (the picker's selectMunicipality).
  using Selector = std::function<std::optional<MunicipalityPick>()>;
  void setMunicipalitySelector(Selector selector) { selector_ = std::move(selector); }
  // How "Salva" writes the stored values to PELORIN.INI (the data module's writeSettings).
  using Writer = std::function<void()>;
  void setSettingsWriter(Writer writer) { writer_ = std::move(writer); }

  // The boxes' texts as they stand.
  EnteSettings boxes() const;

 public slots:
  void formShow();   // every showing starts from the stored values
  void seleziona();  // "Seleziona..."
  void salva();      // "Salva"
  void annulla();    // "Annulla"

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* addBox(const char* name, int limit);
  QLineEdit* box(QString EnteSettings::*field) const;

  DeskSettings& settings_;
  Messages& messages_;
  Selector selector_;
  Writer writer_;

  std::vector<QLineEdit*> boxes_;  // in the order of the boxes' table
};

}  // namespace pelorin
