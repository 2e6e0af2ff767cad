/*
 * Builds the "Contatta QRV" message from the office's settings and opens it in the user's mail
 * program. supportMail() writes the subject and body, supportMailUrl() packs them into a mailto:
 * link, and sendSupportMail() joins the two with the context's messages and shell.
 */
#include "desk/core/frame/SupportMail.h"

#include <QStringList>
#include <QUrl>

#include "desk/core/context/DeskContext.h"
#include "desk/core/context/EnteSettings.h"
#include "desk/core/frame/ServiceAddresses.h"

namespace pelorin {

std::optional<SupportMail> supportMail(const EnteSettings& ente) {
  // A denomination made only of blanks counts as missing, so no message is built.
  if (ente.denominazione.trimmed().isEmpty()) return std::nullopt;
  SupportMail mail;
  mail.subject = QStringLiteral("Messaggio da :") + ente.denominazione;
  QStringList lines{QStringLiteral("Prodotto: FELDRO"), QStringLiteral("Versione: 7.00"),
                    QStringLiteral("Cliente: ") + ente.denominazione};
  // Blanks count as a surname here.
  if (!ente.respCognome.isEmpty())
    lines << QStringLiteral("Responsabile: ") + ente.respCognome + u' ' + ente.respNome;
  lines << QString() << QStringLiteral("Inserire qui di seguito i Vostri commenti .......");
  // Each line gets CR LF, the last one too; the empty string in the list becomes a blank line
  // before the invitation.
  for (const QString& line : lines) mail.body += line + QStringLiteral("\r\n");
  return mail;
}

QString supportMailUrl(const QString& address, const SupportMail& mail) {
  // '@' is left unescaped in the address. Subject and body are encoded in full, so each CR LF
  // travels as %0D%0A.
  return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@")) +
         QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(mail.subject)) +
         QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(mail.body));
}

void sendSupportMail(DeskContext& ctx, const ServiceAddresses& addresses) {
  const std::optional<SupportMail> mail = supportMail(*ctx.ente);
  if (!mail) {
    ctx.messages->information(QStringLiteral("Dati dell'Ente non impostati: operazione annullata"));
    return;
  }
  // The shell's false answer is the only failure seen here: the user is told which address to
  // write to by other means.
  if (!ctx.shell->open(supportMailUrl(addresses.supportAddress, *mail)))
    ctx.messages->error(
        QStringLiteral("Impossibile aprire il programma di posta elettronica per scrivere a %1.")
            .arg(addresses.supportAddress));
}

}  // namespace pelorin
