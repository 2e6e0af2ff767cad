/*
 * Builds the widgets the packages window's pages share: tables set up alike for whole-row, single
 * selection, and fixed-width side bars of operation buttons. A side bar can end with a legend of
 * the outcome icons.
 */
#include "desk/gui/review/PackagesPieces.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/core/review/OutcomeRules.h"
#include "desk/gui/ListWidgets.h"

namespace pelorin {

namespace {

// Left-aligned text with a small indent, so a column of buttons reads as a list.
QPushButton* sideButton(const QString& text, const QString& hint, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setToolTip(hint);
  b->setMinimumHeight(24);
  b->setStyleSheet(QStringLiteral("text-align: left; padding-left: 8px;"));
  return b;
}

void addLegend(QGroupBox* side, QVBoxLayout* sideLayout) {
  sideLayout->addSpacing(8);
  sideLayout->addWidget(new QLabel(QStringLiteral("Legenda dei simboli:"), side));
  const QStringList legend{
      QStringLiteral("Esito non ancora disponibile"), QStringLiteral("Dichiarazione Coerente"),
      QStringLiteral("Dichiarazione Incoerente"), QStringLiteral("Assenza Informazioni")};
  // The i-th text is paired with outcomeCodes().at(i), so the legend's order must follow the order
  // of the outcome codes.
  for (int i = 0; i < legend.size(); ++i) {
    auto* line = new QHBoxLayout;
    auto* icon = new QLabel(side);
    icon->setPixmap(outcomeIcon(outcomeCodes().at(i)).pixmap(16, 16));
    line->addWidget(icon);
    line->addWidget(new QLabel(legend.at(i), side), 1);
    sideLayout->addLayout(line);
  }
}

}  // namespace

QTableView* packagesList(QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setAlternatingRowColors(true);
  view->verticalHeader()->setDefaultSectionSize(22);
  view->verticalHeader()->setVisible(false);
  view->horizontalHeader()->setHighlightSections(false);
  // A view can narrow these triggers after it is built.
  view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
  return view;
}

QGroupBox* operationsBar(QWidget* parent, const QList<Operation>& operations, bool legend) {
  auto* side = new QGroupBox(QStringLiteral("Operazioni"), parent);
  side->setObjectName(QStringLiteral("operations"));
  auto* sideLayout = new QVBoxLayout(side);
  QList<QPushButton*> buttons;
  for (const Operation& operation : operations) {
    buttons << sideButton(operation.text, operation.hint, side);
    sideLayout->addWidget(buttons.last());
  }
  // Connected with the bar as context, so each run lasts as long as the bar; a button's position
  // in the list matches its operation's.
  for (qsizetype i = 0; i < operations.size(); ++i)
    QObject::connect(buttons.at(i), &QPushButton::clicked, side, operations.at(i).run);
  if (legend) addLegend(side, sideLayout);
  sideLayout->addStretch();
  // Fixed at 230 pixels, so the bars of all pages share one width.
  side->setFixedWidth(230);
  return side;
}

}  // namespace pelorin
