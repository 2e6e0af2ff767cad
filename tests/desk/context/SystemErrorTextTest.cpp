// The system's causes as the clerk reads them: a number the program has no words for
// is told as unexpected, with the number kept for support; a file too large for its
// disk sends the clerk to another disk only where they chose the place.

#include <gtest/gtest.h>

#include <cerrno>

#include "desk/core/context/SystemErrorText.h"

namespace pelorin {
namespace {

TEST(SystemErrorText, EveryCauseIsToldInWordsAndAdviceOnlyWhereItIsTrue) {
  const QString unexpected = QString::number(EPROTO);
  const QString tooLarge = QStringLiteral("il file supera la dimensione massima ammessa da questo disco");
  const struct {
    const char* what;
    QString text;
    QString expected;
  } cases[] = {
      {"an unknown cause", systemErrorText(EPROTO),
       QStringLiteral("errore imprevisto del sistema (codice %1)").arg(unexpected)},
      {"an unknown cause of a write", fileWriteErrorText(EPROTO),
       QStringLiteral("errore imprevisto nella scrittura sul disco (codice %1)").arg(unexpected)},
      {"too large, read", systemErrorText(EFBIG), tooLarge},
      {"too large, in the program's folders", fileWriteErrorText(EFBIG),
       tooLarge + QStringLiteral(": liberare spazio non serve, chiamare l'assistenza")},
      {"too large, where the clerk chose", fileWriteErrorText(EFBIG, WrittenTo::ChosenPlace),
       tooLarge + QStringLiteral(" (su molte chiavette USB è di 4 GB): liberare spazio non serve, occorre "
                                 "salvare su un disco che accetti file più grandi")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text.toStdString(), c.expected.toStdString()) << c.what;
}

}  // namespace
}  // namespace pelorin
