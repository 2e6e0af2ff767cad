#pragma once
// Alt+letter for menus, side bars and tabs: an '&' before one letter of each
// caption, no letter twice among the captions of one window or one menu. The
// captions read the same, the letter underlined.

#include <QHash>
#include <QSet>
#include <QString>

class QAbstractButton;
class QAction;
class QMenu;
class QMenuBar;
class QTabWidget;

namespace pelorin {

// The caption as shown: '&' marks dropped, "&&" kept as one '&'.
QString plainCaption(const QString& caption);

class Mnemonics {
 public:
  // The caption with its letter marked: a word's first letter if one is free, else
  // any free letter, else none. The same caption gets the same letter again (a
  // window's "Uscita" on two pages). A caption with its own '&' keeps it.
  QString mark(const QString& caption);

  Mnemonics& add(QAbstractButton* button);
  // The action's text, or (for a tool bar, whose buttons show it) its icon text.
  Mnemonics& add(QAction* action, bool iconText = false);
  Mnemonics& add(QTabWidget* tabs);

  // The entries of every menu of a bar, each menu on its own; the titles are the
  // caller's, as they share the window's letters.
  static void markMenus(QMenuBar* bar);
  static void markMenu(QMenu* menu);

 private:
  QSet<QChar> taken_;
  QHash<QString, QString> marked_;
};

}  // namespace pelorin
