#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>

namespace pelorin::test {

namespace {

template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

QByteArray pemOf(const std::function<int(BIO*)>& write) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || write(bio.get()) != 1) return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return QByteArray(data, int(size));
}

bool setTime(ASN1_TIME* field, const char* text, long fromNow) {
  if (text && *text) return ASN1_TIME_set_string_X509(field, text) == 1;
  return X509_gmtime_adj(field, fromNow) != nullptr;
}

bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  const bool added = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return added;
}

}  // namespace

MadeCertificate makeCertificate(const CertificateRequest& request, const MadeCertificate* issuer) {
  Key key(EVP_EC_gen("P-256"));
  Cert cert(X509_new());
  if (!key || !cert) return MadeCertificate();
  static long serial = 1;
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  if (!setTime(X509_getm_notBefore(cert.get()), request.notBefore, -3600) ||
      !setTime(X509_getm_notAfter(cert.get()), request.notAfter, 365L * 24 * 3600))
    return MadeCertificate();
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(request.name), -1, -1, 0);

  Key issuerKey;
  Cert issuerCert;
  if (issuer) {
    Bio keyBio(BIO_new_mem_buf(issuer->keyPem.constData(), int(issuer->keyPem.size())));
    Bio certBio(BIO_new_mem_buf(issuer->certificatePem.constData(), int(issuer->certificatePem.size())));
    issuerKey.reset(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    issuerCert.reset(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    if (!issuerKey || !issuerCert) return MadeCertificate();
  }
  X509* signer = issuer ? issuerCert.get() : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));

  const bool ip = !QHostAddress(QString::fromLatin1(request.name)).isNull();
  const QByteArray altName = (ip ? "IP:" : "DNS:") + QByteArray(request.name);
  const bool extended =
      addExtension(cert.get(), signer, NID_basic_constraints,
                   request.authority ? "critical,CA:TRUE" : "critical,CA:FALSE") &&
      addExtension(cert.get(), signer, NID_key_usage,
                   request.authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature") &&
      addExtension(cert.get(), signer, NID_subject_key_identifier, "hash") &&
      (request.authority || (addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
                             addExtension(cert.get(), signer, NID_subject_alt_name, altName.constData())));
  if (!extended || X509_sign(cert.get(), issuer ? issuerKey.get() : key.get(), EVP_sha256()) == 0)
    return MadeCertificate();

  MadeCertificate made;
  made.certificatePem = pemOf([&](BIO* b) { return PEM_write_bio_X509(b, cert.get()); });
  made.keyPem = pemOf(
      [&](BIO* b) { return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  made.certificate = QSslCertificate(made.certificatePem, QSsl::Pem);
  made.key = QSslKey(made.keyPem, QSsl::Ec, QSsl::Pem);
  return made;
}

}  // namespace pelorin::test
