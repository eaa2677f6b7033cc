// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tls_test_server.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "test_files.h"

namespace zevo::test {
namespace {

// Deleters so that unique_ptr frees OpenSSL objects with their own free functions.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct ExtensionFree {
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, ExtensionFree>;

bool AddExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX context;
    // No config database: a value cannot refer to config sections.
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    const ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

// A certificate for 127.0.0.1 signed with its own key, valid for an hour.
CertPtr MakeSelfSignedCertificate(EVP_PKEY* key)
{
    CertPtr cert(X509_new());
    // Version value 2 means X.509 v3, which extensions need; validity starts a minute in the past
    // and ends an hour ahead. Any failing step returns null and frees the certificate.
    if (!cert || X509_set_version(cert.get(), 2) != 1
        || ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1) != 1
        || !X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60)
        || !X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600)
        || X509_set_pubkey(cert.get(), key) != 1)
        return nullptr;
    // The subject name doubles as the issuer name, which makes the certificate self-issued.
    X509_NAME* name = X509_get_subject_name(cert.get());
    if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0)
            != 1
        || X509_set_issuer_name(cert.get(), name) != 1
        || !AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1")
        || !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE")
        || X509_sign(cert.get(), key, EVP_sha256()) == 0)
        return nullptr;
    return cert;
}

bool WritePem(X509* cert, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    const bool written = PEM_write_X509(file, cert) == 1;
    // fclose runs even after a failed write, and its failure also gives false.
    return std::fclose(file) == 0 && written;
}

} // namespace

// Handler, request counter and server are reached from server threads through a raw Impl pointer;
// the destructor stops and joins the server thread before Impl is freed.
struct TlsTestServer::Impl {
    Handler handler;
    std::string directory;
    std::string caFile;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = -1;
    // Atomic because server threads increment it while the test thread reads it.
    std::atomic<int> requests{0};
};

TlsTestServer::TlsTestServer(Handler handler) : m_impl(std::make_unique<Impl>())
{
    m_impl->handler = std::move(handler);
    m_impl->directory = MakeTemporaryDirectory("zevo-tls-");
    m_impl->caFile = m_impl->directory + "/server.pem";
    // Any failing setup step returns early, leaving the server null or the port -1, so Running()
    // reports false.
    const KeyPtr key(EVP_EC_gen("P-256"));
    const CertPtr cert = key ? MakeSelfSignedCertificate(key.get()) : nullptr;
    if (!cert || !WritePem(cert.get(), m_impl->caFile))
        return;
    // The server takes its own references to the certificate and the key.
    m_impl->server = std::make_unique<httplib::SSLServer>(cert.get(), key.get());
    if (!m_impl->server->is_valid())
        return;
    // The pattern ".*" routes every GET path to the scripted handler.
    m_impl->server->Get(
        ".*", [impl = m_impl.get()](const httplib::Request& request, httplib::Response& response) {
            // Counted before the handler runs, so a request is counted even if the handler throws.
            ++impl->requests;
            const TlsAnswer answer = impl->handler(request.path);
            response.status = answer.status;
            if (!answer.location.empty())
                response.set_header("Location", answer.location);
            // The body always goes out as application/octet-stream, redirects included.
            response.set_content(answer.body, "application/octet-stream");
        });
    // Binding to any port picks a free one and returns it; a value of 0 or below means the bind
    // failed.
    m_impl->port = m_impl->server->bind_to_any_port("127.0.0.1");
    if (m_impl->port <= 0)
        return;
    // listen_after_bind blocks until stop(), so it runs on its own thread.
    m_impl->thread = std::thread([server = m_impl->server.get()] { server->listen_after_bind(); });
    // Waits up to 5 seconds until the server listens, so a test's first request does not race the
    // start-up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_impl->server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TlsTestServer::~TlsTestServer()
{
    // stop() makes listen_after_bind return; only then can the join finish.
    if (m_impl->server)
        m_impl->server->stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!m_impl->directory.empty())
        std::filesystem::remove_all(m_impl->directory, ignored);
}

bool TlsTestServer::Running() const
{
    // The server is null when setup stopped before it was made.
    return m_impl->server && m_impl->server->is_running();
}

std::string TlsTestServer::Url(std::string_view path) const
{
    // When binding failed the port is -1 and the URL shows it.
    return "https://127.0.0.1:" + std::to_string(m_impl->port) + std::string(path);
}

const std::string& TlsTestServer::CaFile() const
{
    return m_impl->caFile;
}

int TlsTestServer::RequestCount() const
{
    return m_impl->requests.load();
}

} // namespace zevo::test
