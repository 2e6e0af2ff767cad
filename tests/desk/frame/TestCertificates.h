#pragma once
// Certificates made for a test with OpenSSL: a test authority and server
// certificates issued by it or signed by themselves, with P-256 keys.

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

namespace pelorin::test {

struct MadeCertificate {
  QSslCertificate certificate;
  QSslKey key;
  QByteArray certificatePem, keyPem;  // as OpenSSL wrote them, to sign with
};

struct CertificateRequest {
  const char* name;        // the common name and only subject alternative name
  const char* notBefore;   // ASN.1 times, "YYYYMMDDHHMMSSZ"; empty: now
  const char* notAfter;    // empty: a year from now
  bool authority = false;  // may issue certificates
};

// Signed by `issuer`; by itself when `issuer` is null. A name that is an IP address
// is an IP alternative name, any other a DNS one. Nothing (null certificate) on failure.
MadeCertificate makeCertificate(const CertificateRequest& request, const MadeCertificate* issuer = nullptr);

}  // namespace pelorin::test
