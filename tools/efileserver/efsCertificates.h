// efsCertificates: the filing server's certificates, made in memory at
// start with OpenSSL: the run's certificate authority, a leaf it signs for
// 127.0.0.1 and localhost, a leaf it signs for another host, and a second
// authority (never written anywhere, so nobody trusts it) with its own leaf
// for 127.0.0.1 and localhost. Keys are P-256; certificates last a year
// from a day before the start.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"

struct efsX509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct efsKeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using efsX509Ptr = std::unique_ptr<X509, efsX509Free>;
using efsKeyPtr = std::unique_ptr<EVP_PKEY, efsKeyFree>;

struct efsCertificates {
  efsKeyPtr caKey;
  efsX509Ptr ca;
  efsKeyPtr leafKey;  // the key of every leaf
  efsX509Ptr leaf;
  efsX509Ptr otherHostLeaf;
  efsKeyPtr otherCaKey;
  efsX509Ptr otherCa;
  efsX509Ptr otherCaLeaf;
  std::vector<std::uint8_t> caDer;
  std::string caPem;

  // Makes them all; zbs::kNotSupported when OpenSSL refuses a step.
  ZBS_NODISCARD zbsStatus Make();
};
