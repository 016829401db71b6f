// A throw-away key and self-signed certificate for the loopback server, made with OpenSSL's
// libcrypto (Qt can use certificates but not make them).

#include "loopback_server.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace kestrane::test {

namespace {

// The free function is part of the type, so the owners below hold nothing but the pointer.
// unique_ptr does not call it for null.
template<auto Free> struct Deleter {
    template<typename T> void operator()(T *p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

// Throwing is enough to clean up, because the OpenSSL objects in this file are held by owners that
// free them on the way out.
void require(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("self-signed certificate: ") + what);
}

// BIO_get_mem_data gives a pointer into the BIO's own memory, so the bytes are copied into the
// result before the BIO is freed.
QByteArray pem(const std::function<int(BIO *)> &write)
{
    Bio bio(BIO_new(BIO_s_mem()));
    require(bio && write(bio.get()) == 1, "PEM output");
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, size);
}

} // namespace

TlsIdentity MakeSelfSignedIdentity()
{
    Key key(EVP_EC_gen("P-256"));
    require(bool(key), "key");
    Cert cert(X509_new());
    require(bool(cert), "certificate");
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    long serial = 0;
    RAND_bytes(reinterpret_cast<unsigned char *>(&serial), sizeof serial);
    // The mask keeps the serial non-negative and within 31 bits, whatever the width of long.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial & 0x7fffffff);
    // Valid from a day ago until a day ahead, which leaves room for clock and time zone
    // differences.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    require(X509_set_pubkey(cert.get(), key.get()) == 1, "public key");
    // This name still belongs to the certificate: it is edited in place and must not be freed.
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject makes the certificate self-signed, so the name must be complete by
    // now.
    X509_set_issuer_name(cert.get(), name);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    // Clients match the host against the alternative names, where an address needs an IP entry.
    // CA:TRUE lets the certificate serve as its own trust root.
    for (const auto &[nid, value] : {std::pair {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                     std::pair {NID_basic_constraints, "critical,CA:TRUE"}}) {
        Extension ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
        // X509_add_ext stores a copy, so the owner still frees the original.
        require(ext && X509_add_ext(cert.get(), ext.get(), -1) == 1, "extension");
    }
    // Signing comes last because the signature covers all the fields set above. It returns the
    // signature's size, hence the test for more than zero.
    require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

    TlsIdentity id;
    id.certificate = QSslCertificate(pem([&](BIO *b) { return PEM_write_bio_X509(b, cert.get()); }));
    id.key = QSslKey(pem([&](BIO *b) {
                         return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0,
                                                         nullptr, nullptr);
                     }),
                     QSsl::Ec);
    // Qt's constructors report unreadable PEM by giving a null object, not by throwing.
    require(!id.certificate.isNull() && !id.key.isNull(), "Qt could not read them");
    return id;
}

} // namespace kestrane::test
