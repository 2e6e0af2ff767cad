// The municipality register of the archive laid down at install, filled from the
// source list.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "desk/core/frame/ComuniList.h"
#include "support/TestArchive.h"

using pelorin::test::TestArchive;

// The source list is written in its header's column order; Roma's CAP 00118 later checks that a
// leading zero survives as text rather than being read as a number.
TEST(InstallArchive, MunicipalityRegisterIsFilledFromTheSourceList) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  QTemporaryDir dir;
  const QString csv = dir.filePath("comuni.csv");
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(
      "istat;prov_istat;progressivo;nome;nome_altra_lingua;belfiore;sigla;capoluogo;cap\n"
      "001001;001;001;Agli\xc3\xa8;;A074;TO;0;10011\n"
      "021008;021;008;Bolzano;Bozen;A952;BZ;1;39100\n"
      "058091;058;091;Roma;;H501;RM;1;00118\n");
  f.close();
  QSqlDatabase db = t.db();
  int rows = 0;
  // fillComuni reports the rows it loaded through the optional pointer: three data lines give 3,
  // so the header line is not counted.
  ASSERT_TRUE(pelorin::fillComuni(db, csv, &rows).ok);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(t.value("SELECT NOME || '|' || PROV || '|' || CAP FROM COMUNI WHERE CODICE='A074'").toString(),
            QString::fromUtf8("Agli\xc3\xa8|TO|10011"));
  EXPECT_EQ(t.value("SELECT CAP FROM COMUNI WHERE CODICE='H501'").toString(), "00118");

  // A list with a short line loads nothing.
  ASSERT_TRUE(f.open(QIODevice::Append));
  // This line has four fields where the header names nine, so the second fill is refused and the
  // register still holds exactly the three rows of the first.
  f.write("099999;099;999;Tronca\n");
  f.close();
  EXPECT_FALSE(pelorin::fillComuni(db, csv).ok);
  EXPECT_EQ(t.count("COMUNI"), 3);
}
