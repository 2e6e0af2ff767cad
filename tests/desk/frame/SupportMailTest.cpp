#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>

#include "desk/core/frame/HelpPages.h"
#include "desk/core/frame/IniFile.h"
#include "desk/core/frame/ServiceAddresses.h"
#include "desk/core/frame/SupportMail.h"
#include "support/TestArchive.h"

using pelorin::test::TestArchive;

TEST(SupportMail, SubjectAndBodyAsGivenWithAndWithoutThePersonInCharge) {
  pelorin::EnteSettings ente;
  ente.denominazione = "COMUNE DI ROMA & C.";
  ente.respCognome = "ROSSI";
  ente.respNome = "MARIO";
  auto mail = pelorin::supportMail(ente);
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->subject, "Messaggio da :COMUNE DI ROMA & C.");
  EXPECT_EQ(mail->body,
            "Prodotto: FELDRO\r\nVersione: 7.00\r\nCliente: COMUNE DI ROMA & C.\r\nResponsabile: ROSSI "
            "MARIO\r\n\r\n"
            "Inserire qui di seguito i Vostri commenti .......\r\n");

  // The link carries both exactly, whatever characters they hold.
  const QUrl url(pelorin::supportMailUrl("assistenza@qrv.example", *mail), QUrl::StrictMode);
  ASSERT_TRUE(url.isValid());
  EXPECT_EQ(url.scheme(), "mailto");
  EXPECT_EQ(url.path(), "assistenza@qrv.example");
  const QUrlQuery query(url);
  EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), mail->subject);
  EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), mail->body);
  EXPECT_TRUE(url.toEncoded().contains("%0D%0A"));

  ente.respCognome.clear();
  mail = pelorin::supportMail(ente);
  ASSERT_TRUE(mail);
  EXPECT_FALSE(mail->body.contains("Responsabile"));
  ente.respCognome = " ";  // blanks count as a surname
  EXPECT_TRUE(pelorin::supportMail(ente)->body.contains("Responsabile:   MARIO\r\n"));
}

TEST(SupportMail, ABlankDenominationStopsAndTheLinkGoesThroughTheShell) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  pelorin::ServiceAddresses addresses;
  t.ente.denominazione = "   ";
  pelorin::sendSupportMail(t.context(), addresses);
  EXPECT_EQ(t.messages.texts(), QStringList{"Dati dell'Ente non impostati: operazione annullata"});
  EXPECT_TRUE(t.shell.opened.isEmpty());

  t.messages.clear();
  t.ente.denominazione = "COMUNE DI ROMA";
  pelorin::sendSupportMail(t.context(), addresses);
  ASSERT_EQ(t.shell.opened.size(), 1);
  EXPECT_TRUE(t.shell.opened[0].startsWith("mailto:" + addresses.supportAddress + "?subject="));
  EXPECT_TRUE(t.messages.empty());

  t.shell.openResult = false;  // no mail program
  pelorin::sendSupportMail(t.context(), addresses);
  EXPECT_EQ(t.messages.boxes().size(), 1);
}

TEST(HelpAndWebPage, ContextsOpenTheirPagesAndTheAddressesComeFromTheSettings) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  pelorin::openHelp(t.context(), pelorin::kHelpGeneral);
  ASSERT_EQ(t.messages.boxes().size(), 1);  // not installed
  EXPECT_TRUE(t.shell.opened.isEmpty());

  t.messages.clear();
  QDir(t.programFolder()).mkpath("help");
  for (const char* name : {"guida.html", "NORMATIVA.HTML"}) {
    QFile f(t.programFolder() + "/help/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  pelorin::openHelp(t.context(), pelorin::kHelpGeneral);
  pelorin::openHelp(t.context(), pelorin::kHelpNormativa);
  EXPECT_EQ(t.shell.opened, QStringList({t.programFolder() + "/help/guida.html",
                                         t.programFolder() + "/help/NORMATIVA.HTML"}));
  EXPECT_TRUE(t.messages.empty());

  pelorin::IniFile ini;
  ini.setBytes(
      "[ENTE]\r\nBELFIORE=H501\r\n[SERVIZI]\r\nSITOWEB=https://www.comune.example\r\n"
      "SERVERAGGIORNAMENTI=https://agg.example/\r\n");
  const pelorin::ServiceAddresses a = pelorin::ServiceAddresses::fromIni(ini);
  EXPECT_EQ(a.webPage, "https://www.comune.example");
  EXPECT_EQ(a.updateServer, "https://agg.example");
  EXPECT_EQ(a.supportAddress, pelorin::ServiceAddresses().supportAddress);
  pelorin::openWebPage(t.context(), a.webPage);
  EXPECT_EQ(t.shell.opened.last(), "https://www.comune.example");
}
