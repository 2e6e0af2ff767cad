/*
 * Chooses Alt-key letters for captions. A Mnemonics object keeps the upper-cased letters already
 * taken and what each caption became, and every add call passes a widget's text through mark, so
 * the order of the calls decides which caption gets which letter. Captions that carry their own
 * mark claim that letter unchanged. Each menu is marked with a fresh object, apart from the
 * window's letters.
 */
#include "desk/gui/Mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

namespace pelorin {

// Drops each lone '&' and turns "&&" into one '&': "Salva && &Esci" gives "Salva & Esci". A
// trailing lone '&' is dropped.
QString plainCaption(const QString& caption) {
  QString plain;
  plain.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption.at(i) == u'&') {
      if (i + 1 < caption.size() && caption.at(i + 1) == u'&')
        ++i;
      else
        continue;
    }
    plain.append(caption.at(i));
  }
  return plain;
}

namespace {

// The position of the marked letter, -1 if none.
qsizetype markedAt(const QString& caption) {
  // A trailing '&' marks nothing, and "&&" is skipped as a literal ampersand.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption.at(i) != u'&') continue;
    if (caption.at(i + 1) != u'&') return i + 1;
    ++i;
  }
  return -1;
}

}  // namespace

QString Mnemonics::mark(const QString& caption) {
  if (const qsizetype at = markedAt(caption); at >= 0) {
    // A caption marked by hand reserves its letter, upper-cased, so later automatic marks avoid
    // it.
    taken_.insert(caption.at(at).toUpper());
    return caption;
  }
  // A caption seen before gets its earlier result, even if another caption has taken that letter
  // since.
  if (const auto it = marked_.constFind(caption); it != marked_.constEnd()) return *it;
  QString text = caption;  // a '&' of the caption itself is written "&&"
  qsizetype chosen = -1;
  // Word starts first, then any letter or digit.
  for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text.at(i);
      const bool letter = c.isLetterOrNumber();
      // Pass 0 takes only a free letter at a word's start, pass 1 any free letter or digit. For
      // example, with S taken, "Salva documento" skips S in pass 0 and takes d.
      if (letter && (pass == 1 || wordStart) && c != u'&' && !taken_.contains(c.toUpper())) {
        chosen = i;
        break;
      }
      if (letter)
        wordStart = false;
      else if (c.isSpace() || c == u'/' || c == u'(')
        wordStart = true;
    }
  }
  // A caption without letters ("?") takes its first sign.
  if (chosen < 0 && !text.isEmpty() && text.at(0) != u'&' && !taken_.contains(text.at(0))) chosen = 0;
  if (chosen >= 0) {
    taken_.insert(text.at(chosen).toUpper());
    // The '&' goes just before the chosen character, which marks it.
    text.insert(chosen, u'&');
  }
  // Results are remembered, including captions left without a letter.
  marked_.insert(caption, text);
  return text;
}

Mnemonics& Mnemonics::add(QAbstractButton* button) {
  button->setText(mark(button->text()));
  return *this;
}

Mnemonics& Mnemonics::add(QAction* action, bool iconText) {
  if (iconText)
    action->setIconText(mark(action->text()));
  else
    action->setText(mark(action->text()));
  return *this;
}

Mnemonics& Mnemonics::add(QTabWidget* tabs) {
  for (int i = 0; i < tabs->count(); ++i) tabs->setTabText(i, mark(tabs->tabText(i)));
  return *this;
}

void Mnemonics::markMenu(QMenu* menu) {
  // A fresh object for each menu, so its entries share letters only among themselves.
  Mnemonics entries;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && !a->text().isEmpty()) entries.add(a);
}

void Mnemonics::markMenus(QMenuBar* bar) {
  for (QAction* title : bar->actions())
    if (QMenu* menu = title->menu()) markMenu(menu);
}

}  // namespace pelorin
