// TLS checks of the http client against a loopback HTTPS server whose certificate authority and
// server certificates are made afresh for each test in memory (no openssl command needed).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "host/http/http_client.h"
#include "tests/support/temp_dir.h"

namespace orv::host::http {
namespace {

using ::testing::HasSubstr;

// Free is a template argument, so the deleter carries no state. It has to return void, which is
// why the BIO alias uses BIO_free_all: BIO_free returns int and would not match. unique_ptr skips
// the deleter for a null pointer.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// A failed generation is recorded by EXPECT_NE but the null key is still returned, since the
// ASSERT macros work only in functions that return void.
KeyPtr MakeKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  EXPECT_NE(key, nullptr);
  return key;
}

// Builds one extension from OpenSSL's config-style text and appends it to cert. A value that does
// not parse fails the test and leaves this helper only; MakeCert carries on with the next
// extension.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  // The context is uninitialised stack memory. This clears its config database, which is not
  // needed because each value is spelled out in full.
  X509V3_set_ctx_nodb(&ctx);
  // The context supplies what the value text refers to: "hash" digests the subject's public key,
  // and "keyid" copies the key identifier of the issuer.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  ASSERT_NE(ext, nullptr) << value;
  // X509_add_ext stores a copy, so the extension built here must still be freed. Position -1
  // appends it.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for `key` named `common_name`, signed by issuer/issuer_key (self-signed when
// issuer is null). `alt_names` is a subjectAltName list ("DNS:localhost,IP:127.0.0.1") for a leaf.
CertPtr MakeCert(const char* common_name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key,
                 const char* alt_names) {
  // One counter serves the whole process, so no two certificates made here share a serial number,
  // even under different authorities.
  static std::atomic<long> serial{1};
  CertPtr cert(X509_new());
  X509_set_version(cert.get(), 2);  // v3
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  // The validity starts an hour in the past, so the certificate is already valid when the
  // handshake runs, and it ends 24 hours from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  // The public key has to be in place before the subject key identifier is added below, because
  // "hash" is computed from it.
  X509_set_pubkey(cert.get(), key);
  // This pointer belongs to the certificate: adding an entry edits the subject in place and there
  // is nothing to free.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // Without an issuer the certificate signs itself, so its own subject, filled in just above, is
  // also copied as the issuer name.
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  // The authority needs this identifier as well: "keyid:always" on a leaf copies it from the
  // issuer and fails if the issuer has none.
  AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (issuer == nullptr) {
    // These two extensions let a verifier accept the certificate as an issuer of others. The leaf
    // branch states CA:FALSE instead.
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // alt_names is read only in this branch, so an authority can pass null. The client's host
    // check depends on these entries, as common_name is just a label such as "server".
    AddExtension(cert.get(), signer, NID_subject_alt_name, alt_names);
  }
  // Signing comes last because the signature covers every field and extension set above. X509_sign
  // returns the signature's size, or 0 on failure.
  EXPECT_GT(X509_sign(cert.get(), issuer_key != nullptr ? issuer_key : key, EVP_sha256()), 0);
  return cert;
}

// BIO_get_mem_data hands out a pointer into the BIO's own buffer, so the text is copied into the
// string before the BIO is freed on return.
std::string ToPem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

// The null cipher and password arguments write the key unencrypted, so the server can load it
// without a passphrase.
std::string ToPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

// A throwaway certificate authority; its PEM file is what a request names as its CA bundle.
struct TestCa {
  // Initialised before the constructor body runs, which already signs with it.
  KeyPtr key = MakeKey();
  CertPtr cert;
  std::string pem_path;

  // The null issuer and issuer key make this certificate self-signed. Only the certificate is
  // written to disk; the authority's key stays in memory for Issue.
  TestCa(const test::TempDir& dir, const std::string& name) {
    cert = MakeCert(name.c_str(), key.get(), nullptr, nullptr, nullptr);
    pem_path = dir.Write(name + ".pem", ToPem(cert.get())).string();
  }

  // Writes a server certificate and key signed by this authority; returns their paths.
  std::pair<std::string, std::string> Issue(const test::TempDir& dir, const std::string& name,
                                            const char* alt_names) const {
    // The leaf key and certificate are freed on return, so the two files are what the server loads
    // them from.
    KeyPtr leaf_key = MakeKey();
    CertPtr leaf = MakeCert(name.c_str(), leaf_key.get(), cert.get(), key.get(), alt_names);
    return {dir.Write(name + ".crt", ToPem(leaf.get())).string(),
            dir.Write(name + ".key", ToPem(leaf_key.get())).string()};
  }
};

// HTTPS on 127.0.0.1, a port the kernel picks, served from its own thread. Counts the requests that
// reached a handler, so a test can tell a refused handshake from a refused reply.
class TlsServer {
 public:
  // The steps run in a fixed order: register the handlers, bind, start the thread, then wait for
  // the accept loop. When the constructor returns, the port is known and the server is accepting.
  TlsServer(const std::string& cert_path, const std::string& key_path)
      : server_(cert_path.c_str(), key_path.c_str()) {
    EXPECT_TRUE(server_.is_valid());
    // In seconds. It limits how long an idle kept-alive connection can hold a worker thread when
    // the server is stopped.
    server_.set_keep_alive_timeout(1);
    server_.Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
      ++handled_;
      res.set_content("hello over tls", "text/plain");
    });
    // The target is relative, so the client resolves it against the https URL it asked for and
    // comes back to this server.
    server_.Get("/hop", [this](const httplib::Request&, httplib::Response& res) {
      ++handled_;
      res.set_redirect("/hello");
    });
    server_.Get("/to-file", [this](const httplib::Request&, httplib::Response& res) {
      ++handled_;
      res.set_redirect("file:///etc/hostname");
    });
    // port_ is still 0 when this handler is registered. It is read when a request arrives, by
    // which time the bind below has set it.
    server_.Get("/to-ftp", [this](const httplib::Request&, httplib::Response& res) {
      ++handled_;
      res.set_redirect("ftp://127.0.0.1:" + std::to_string(port_) + "/x");
    });
    // Binding happens before the thread starts, so port_ is written before the server thread can
    // read it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() does nothing before the accept loop runs.
    while (!server_.is_running()) std::this_thread::yield();
  }
  // stop() makes listen_after_bind return. Joining first would wait forever, and a thread still
  // joinable at destruction would terminate the process.
  ~TlsServer() {
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(port_) + path;
  }
  int handled() const { return handled_.load(); }

 private:
  httplib::SSLServer server_;
  int port_ = 0;
  // Atomic because handlers increment it on server threads while the test reads it on its own.
  std::atomic<int> handled_{0};
  std::thread thread_;
};

// One blocking request with a 10 second limit, so a stuck handshake ends as a failed check and
// does not hang the test run.
Response Get(const std::string& url, const std::string& ca_file) {
  BlockingClient client;
  Request r;
  r.url = url;
  r.ca_file = ca_file;
  r.timeout_ms = 10000;
  return client.Perform(r);
}

class HttpTls : public ::testing::Test {
 protected:
  // Declared before ca_, whose initialiser already writes its PEM file into this directory.
  test::TempDir dir_;
  TestCa ca_{dir_, "test-ca"};
};

// The server's certificate names the right host, so the unknown issuer is the one thing wrong with
// it. Status 0 and an empty body show that no reply was read.
TEST_F(HttpTls, UntrustedAuthorityIsRefusedBeforeAnyRequestIsSent) {
  const auto [crt, key] = ca_.Issue(dir_, "server", "DNS:localhost,IP:127.0.0.1");
  TlsServer server(crt, key);
  const TestCa other(dir_, "other-ca");
  // The system store, then a bundle that holds some other authority only.
  for (const std::string& ca_file : {std::string(), other.pem_path}) {
    SCOPED_TRACE("ca_file=" + ca_file);
    const Response r = Get(server.Url("127.0.0.1", "/hello"), ca_file);
    EXPECT_TRUE(r.network_error());
    EXPECT_THAT(r.error, HasSubstr("certificate"));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
  }
  // Checked after both attempts: a count of 0 means the connection failed before either request
  // reached the handler.
  EXPECT_EQ(server.handled(), 0);
}

// The counterpart of the refusal test: the same kind of certificate, but with its own authority
// given as the bundle.
TEST_F(HttpTls, TrustedAuthorityFromTheCaFileIsAccepted) {
  const auto [crt, key] = ca_.Issue(dir_, "server", "DNS:localhost,IP:127.0.0.1");
  TlsServer server(crt, key);
  // The address matches the IP entry, the name the DNS entry.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    const Response r = Get(server.Url(host, "/hello"), ca_.pem_path);
    EXPECT_FALSE(r.network_error()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello over tls");
  }
  // A request on the thread's multi handle takes the same options.
  {
    Request req;
    req.url = server.Url("127.0.0.1", "/hello");
    req.ca_file = ca_.pem_path;
    req.timeout_ms = 10000;
    // The polled path is separate from BlockingClient, so the CA file option has to be checked on
    // it as well.
    PolledRequest polled(std::move(req));
    while (!polled.Poll()) PolledRequest::WaitForActivity(50);
    EXPECT_FALSE(polled.response().network_error()) << polled.response().error;
    EXPECT_EQ(polled.response().body, "hello over tls");
    PolledRequest::CloseIdleConnections();
  }
}

// The chain is valid here and just the host names differ. Matching on "subject name" keeps a
// failure to trust the issuer from passing as this case.
TEST_F(HttpTls, CertificateForAnotherHostIsRefusedEvenWhenTrusted) {
  const auto [crt, key] = ca_.Issue(dir_, "elsewhere", "DNS:elsewhere.test,IP:10.9.8.7");
  TlsServer server(crt, key);
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    const Response r = Get(server.Url(host, "/hello"), ca_.pem_path);
    EXPECT_TRUE(r.network_error());
    EXPECT_THAT(r.error, HasSubstr("subject name"));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
  }
  EXPECT_EQ(server.handled(), 0);
}

// The relative redirect must end at /hello with its body. The file and ftp targets must stop the
// request with an error while the 302 status stays readable.
TEST_F(HttpTls, RedirectsOnlyFollowHttpSchemes) {
  const auto [crt, key] = ca_.Issue(dir_, "server", "DNS:localhost,IP:127.0.0.1");
  TlsServer server(crt, key);

  const Response hop = Get(server.Url("127.0.0.1", "/hop"), ca_.pem_path);
  EXPECT_FALSE(hop.network_error()) << hop.error;
  EXPECT_EQ(hop.body, "hello over tls");
  EXPECT_THAT(hop.effective_url, HasSubstr("/hello"));

  for (const char* path : {"/to-file", "/to-ftp"}) {
    SCOPED_TRACE(path);
    const Response r = Get(server.Url("127.0.0.1", path), ca_.pem_path);
    EXPECT_TRUE(r.network_error());
    EXPECT_THAT(r.error, HasSubstr("not supported"));
    EXPECT_EQ(r.status, 302);  // the redirect itself is the last reply
    EXPECT_TRUE(r.body.empty());
  }
}

}  // namespace
}  // namespace orv::host::http
