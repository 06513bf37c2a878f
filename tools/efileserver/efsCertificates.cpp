/*
 * Builds two small certificate chains in memory and exports the first authority as DER and PEM.
 * Make creates the keys, then each authority before the leaves it signs, and NewCertificate does
 * the work for both sorts. Failures travel as null pointers: Make tests all five certificates
 * together before it exports anything.
 */
#include "tools/efileserver/efsCertificates.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace {

constexpr long kDay = 24L * 60 * 60;

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};

efsKeyPtr NewKey() { return efsKeyPtr(EVP_EC_gen("P-256")); }

// The context carries both certificates because values such as "hash" and "keyid:always" are
// computed from them. The subject's public key must therefore be set before this is called.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) return false;
  // The certificate takes a copy, so the extension is freed whether or not it was added; -1
  // appends it at the end.
  const bool added = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return added;
}

// A certificate named `name`, for `key`, signed by issuer (itself when null)
// with issuerKey. A leaf gets the subject alternative names `hosts`.
efsX509Ptr NewCertificate(const char* name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                          const char* hosts) {
  efsX509Ptr cert(X509_new());
  if (!cert || key == nullptr || issuerKey == nullptr) return nullptr;
  // Sixteen random bytes with the top bit cleared leave 127 random bits, and the encoded serial
  // needs no leading zero byte.
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return nullptr;
  serial[0] &= 0x7f;  // a positive number
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  // The value is written into the certificate's own serial field, so the temporary number can be
  // freed on either outcome.
  const bool serialSet = number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get())) != nullptr;
  BN_free(number);
  X509_NAME* subject = X509_get_subject_name(cert.get());
  // Version 2 is how X.509 writes v3, which extensions require. Validity starts one day back,
  // which tolerates a client clock running behind, and ends 365 days ahead, so the whole span is
  // 366 days.
  bool ok = serialSet && X509_set_version(cert.get(), 2) == 1 &&
            X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("Calvarin filing server"), -1, -1,
                                       0) == 1 &&
            X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name),
                                       -1, -1, 0) == 1 &&
            X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDay) != nullptr &&
            X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365 * kDay) != nullptr &&
            X509_set_pubkey(cert.get(), key) == 1;
  X509* signer = issuer != nullptr ? issuer : cert.get();
  // A self-signed certificate copies its own subject here, so the subject has to be complete by
  // now.
  ok = ok && X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1;
  // A null host list is what marks an authority.
  if (hosts == nullptr) {
    // The authority needs its key identifier, since the leaves' authority key identifier is read
    // from it.
    ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
         AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
         AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
         AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature") &&
         AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
         AddExtension(cert.get(), signer, NID_subject_alt_name, hosts) &&
         AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash") &&
         AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  }
  // Signing comes last because the signature covers everything set above. X509_sign answers the
  // signature's size, hence the test for more than 0.
  ok = ok && X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0;
  if (!ok) return nullptr;
  return cert;
}

}  // namespace

zbsStatus efsCertificates::Make() {
  constexpr const char* kLocal = "IP:127.0.0.1,DNS:localhost";
  caKey = NewKey();
  leafKey = NewKey();
  otherCaKey = NewKey();
  ca = NewCertificate("Calvarin filing server CA", caKey.get(), nullptr, caKey.get(), nullptr);
  leaf = NewCertificate("127.0.0.1", leafKey.get(), ca.get(), caKey.get(), kLocal);
  // All leaves share one key, so they differ only in name and issuer. This one has the right
  // issuer and another host's name; otherCaLeaf has the local names and the other issuer.
  otherHostLeaf = NewCertificate("other.invalid", leafKey.get(), ca.get(), caKey.get(), "DNS:other.invalid");
  otherCa = NewCertificate("Untrusted CA", otherCaKey.get(), nullptr, otherCaKey.get(), nullptr);
  otherCaLeaf = NewCertificate("127.0.0.1", leafKey.get(), otherCa.get(), otherCaKey.get(), kLocal);
  if (!ca || !leaf || !otherHostLeaf || !otherCa || !otherCaLeaf) return zbs::kNotSupported;

  // With a null target, i2d_X509 only measures. The second call moves the pointer it is given past
  // the bytes written, so it gets a separate variable.
  const int derSize = i2d_X509(ca.get(), nullptr);
  if (derSize <= 0) return zbs::kNotSupported;
  caDer.resize(static_cast<std::size_t>(derSize));
  unsigned char* at = caDer.data();
  if (i2d_X509(ca.get(), &at) != derSize) return zbs::kNotSupported;

  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), ca.get()) != 1) return zbs::kNotSupported;
  char* pem = nullptr;
  // The pointer leads into the BIO's own buffer, so the text is copied to caPem before the BIO
  // goes.
  const long pemSize = BIO_get_mem_data(bio.get(), &pem);
  if (pemSize <= 0) return zbs::kNotSupported;
  caPem.assign(pem, static_cast<std::size_t>(pemSize));
  return 0;
}
