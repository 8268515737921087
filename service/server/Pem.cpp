/*
 * Converts certificates and private keys to and from PEM text through OpenSSL memory BIOs. Writing
 * serializes into a growable memory BIO and copies its bytes out. Reading wraps the given text in
 * a read-only BIO and parses the first PEM block of the matching kind.
 */
#include "service/server/Pem.h"

#include <openssl/pem.h>

#include <climits>

namespace obk {

namespace {

std::optional<std::string> Contents(BIO* bio)
{
    char* data = nullptr;
    // The data pointer points into the BIO's own buffer, so the bytes are copied into a string
    // while the BIO is still alive.
    const long size = BIO_get_mem_data(bio, &data);
    if (size <= 0 || data == nullptr) {
        return std::nullopt;
    }
    return std::string(data, static_cast<size_t>(size));
}

// A key file is never encrypted by the service; one that is must fail to load rather than ask on the terminal.
int RefusePassword(char*, int, int, void*)
{
    // Returning -1 from the password callback makes reading an encrypted block fail.
    return -1;
}

BioPtr Reader(std::string_view pem)
{
    // BIO_new_mem_buf takes an int length, so longer text yields null, which the callers treat as
    // unreadable.
    if (pem.size() > INT_MAX) {
        return nullptr;
    }
    return BioPtr(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
}

}  // namespace

std::optional<std::string> Pem::FromCertificate(X509* certificate)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1) {
        return std::nullopt;
    }
    return Contents(bio.get());
}

std::optional<std::string> Pem::FromPrivateKey(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    // The null cipher and password arguments write the key without encryption.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return std::nullopt;
    }
    return Contents(bio.get());
}

X509Ptr Pem::ToCertificate(std::string_view pem)
{
    BioPtr bio = Reader(pem);
    return X509Ptr(bio ? PEM_read_bio_X509(bio.get(), nullptr, RefusePassword, nullptr) : nullptr);
}

PkeyPtr Pem::ToPrivateKey(std::string_view pem)
{
    BioPtr bio = Reader(pem);
    return PkeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, RefusePassword, nullptr) : nullptr);
}

}  // namespace obk
