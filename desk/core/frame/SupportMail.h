#pragma once
// "Contatta QRV": an e-mail to the support service, prepared in the user's mail
// program, which the user completes and sends there.

#include <QString>
#include <optional>

namespace pelorin {

struct DeskContext;
struct EnteSettings;
struct ServiceAddresses;

struct SupportMail {
  QString subject;
  QString body;  // lines ended by CR LF, the last one included
};

// The message for the office, or nothing when its denomination is blank.
std::optional<SupportMail> supportMail(const EnteSettings& ente);

// A mailto: address with subject and body percent-encoded (a mailto: link carries
// the address only, not its display name).
QString supportMailUrl(const QString& address, const SupportMail& mail);

// Checks the denomination, then hands the message to the mail program through the
// shell; a refusal of the shell is reported.
void sendSupportMail(DeskContext& ctx, const ServiceAddresses& addresses);

}  // namespace pelorin
