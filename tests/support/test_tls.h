/*
 * Generates a key and a self-signed authority certificate, then a second key and a server
 * certificate signed by the first, and saves what a TLS server and its client need. The
 * authority's private key is not written out, so nothing more can be signed by it once MakeTestTls
 * returns. The helpers pass raw OpenSSL objects that the caller must free, and report failure by
 * throwing std::runtime_error.
 */
#pragma once
// A certificate authority made for one test run, and server certificates it
// signs for loopback ("localhost", 127.0.0.1), written as PEM files into a
// folder. Nothing here is committed: every run makes fresh keys.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace testing_support {

struct TlsFiles {
    std::filesystem::path caCertificate;      // trust this
    std::filesystem::path serverCertificate;  // signed by the CA, for loopback
    std::filesystem::path serverKey;
};

namespace tls_detail {

inline EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) throw std::runtime_error("test key generation failed");
    return key;
}

inline void Extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are the same certificate for the authority. No configuration database is
    // attached, so the value strings must be complete in themselves.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("test certificate extension failed");
    // X509_add_ext stores a copy, which is why the original is freed next; -1 appends it after the
    // extensions already there.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

inline X509* NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                            long serial) {
    X509* cert = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Starting an hour in the past keeps a small clock difference from making the certificate not
    // yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // With no issuer the certificate names itself. The name is copied, so the CN has to be in
    // place before this line.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    if (ca) {
        Extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        Extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        Extension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        // Clients check the host against these entries, so both the name and the address are
        // listed.
        Extension(cert, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        Extension(cert, signer, NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    if (!X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256())) throw std::runtime_error("test signing failed");
    return cert;
}

inline void WriteCertificate(const std::filesystem::path& path, X509* cert) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f || !PEM_write_X509(f, cert)) throw std::runtime_error("cannot write " + path.string());
    std::fclose(f);
}

inline void WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "w");
    // Without a cipher the key is stored unencrypted, so a server can load it with no passphrase.
    if (!f || !PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr))
        throw std::runtime_error("cannot write " + path.string());
    std::fclose(f);
}

}  // namespace tls_detail

// A CA and a loopback server certificate under `folder`, files prefixed by `prefix`.
inline TlsFiles MakeTestTls(const std::filesystem::path& folder, const std::string& prefix = "test") {
    using namespace tls_detail;
    EVP_PKEY* caKey = NewKey();
    X509* ca = NewCertificate(caKey, (prefix + " test authority").c_str(), nullptr, nullptr, true, 1);
    EVP_PKEY* serverKey = NewKey();
    // The serial differs from the authority's 1, since both certificates carry the same issuer
    // name and that pair must be unique.
    X509* server = NewCertificate(serverKey, "localhost", ca, caKey, false, 2);
    TlsFiles files{folder / (prefix + "-ca.pem"), folder / (prefix + "-server.pem"), folder / (prefix + "-server.key")};
    WriteCertificate(files.caCertificate, ca);
    WriteCertificate(files.serverCertificate, server);
    WriteKey(files.serverKey, serverKey);
    X509_free(server);
    EVP_PKEY_free(serverKey);
    X509_free(ca);
    EVP_PKEY_free(caKey);
    return files;
}

}  // namespace testing_support
