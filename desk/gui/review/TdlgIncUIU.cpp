/*
 * Extends the incoherence editor for units with four reason check boxes. The boxes are filled from
 * the row's flags when the editor is built, and writeExtra writes them back as S or N text.
 */
#include "desk/gui/review/TdlgIncUIU.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pelorin {

namespace {
// A checked box maps to S and an unchecked one to N, the same letters the constructor reads.
QString flag(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("S") : QStringLiteral("N"); }
}  // namespace

TdlgIncUIU::TdlgIncUIU(DeskContext& ctx, QWidget* parent, IncoherenceRow& row,
                       const ReferenceList& references)
    : IncoherenceEditor(ctx, parent, row, references, IncoherenceKind::Unit) {
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Motivo incoerenza:"), this), 0, 0, 1, 2);
  consistenza_ = new QCheckBox(QStringLiteral("Consistenza"), this);
  classamento_ = new QCheckBox(QStringLiteral("Classamento"), this);
  destinazione_ = new QCheckBox(QStringLiteral("Destinazione"), this);
  planimetria_ = new QCheckBox(QStringLiteral("Planimetria"), this);
  grid->addWidget(consistenza_, 1, 0);
  grid->addWidget(classamento_, 1, 1);
  grid->addWidget(destinazione_, 2, 0);
  grid->addWidget(planimetria_, 2, 1);
  extraArea()->addLayout(grid);
  orderExtra({consistenza_, classamento_, destinazione_, planimetria_});
  // Only an exact S ticks a box. Any other value, whether empty, lowercase s or anything else,
  // leaves it clear.
  consistenza_->setChecked(row.flagConsistenza == QLatin1String("S"));
  classamento_->setChecked(row.flagClassamento == QLatin1String("S"));
  destinazione_->setChecked(row.flagDestinazione == QLatin1String("S"));
  planimetria_->setChecked(row.flagPlanimetria == QLatin1String("S"));
}

void TdlgIncUIU::writeExtra() {
  // All four flags are overwritten on every call, so a stored value that was neither S nor N comes
  // back as N.
  edited().flagConsistenza = flag(consistenza_);
  edited().flagClassamento = flag(classamento_);
  edited().flagDestinazione = flag(destinazione_);
  edited().flagPlanimetria = flag(planimetria_);
}

}  // namespace pelorin
