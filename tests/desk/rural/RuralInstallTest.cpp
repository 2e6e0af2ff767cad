/*
 * Checks the installed sheet template: it reads the RTF file from the install folder and requires
 * the ANSI code page 1252 header. It also requires a {{#TER}}…{{/TER}} block, with every subject
 * marker before the block and every parcel marker inside it.
 */
#include <gtest/gtest.h>

#include <QFile>

namespace {

// The sheet's template lies at the program folder's root and names every value the
// sheet fills.
TEST(RuralInstall, TheSubjectSheetTemplateIsInTheProgramFolder) {
  QFile f(QStringLiteral(PELORIN_TEST_INSTALL "/mod_sog.rtf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray rtf = f.readAll();
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
  const qsizetype open = rtf.indexOf("{{#TER}}"), close = rtf.indexOf("{{/TER}}");
  // The opening marker must sit past the start and the closing one after it, so that left() gives
  // the subject part and mid() gives only the repeated row.
  ASSERT_TRUE(open > 0 && close > open);
  for (const char* name :
       {"ENTE", "PROV", "COD_SOG", "TIPO_SOG", "DENOMINAZIONE", "CF", "LUOGONASC", "NATOIL", "SUPPL"})
    EXPECT_TRUE(rtf.left(open).contains(QByteArray("{{") + name + "}}")) << name;
  const QByteArray row = rtf.mid(open, close - open);
  for (const char* name : {"COD_TER", "FOGLIO", "NUMERO", "DENOMINATORE", "SUBALTERNO", "QUOTA", "REGIME",
                           "DIRITTO", "TITOLO_NC"})
    EXPECT_TRUE(row.contains(QByteArray("{{") + name + "}}")) << name;
}

}  // namespace
