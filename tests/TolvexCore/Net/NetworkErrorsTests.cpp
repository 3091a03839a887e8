/*
 * Checks, without any network, how TransferFailure maps libcurl codes to UrlError, how
 * NetworkErrors::describe words a failure, and which hosts isPrivateHost accepts. Most tests run
 * over tables of cases, so a new rule usually needs just a new row. describe takes its texts from
 * the localizer held by InstalledLocalizer, or uses built-in English when none is set. That state
 * is shared by the whole program, so tests that set it must clear it again.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include "Localization/InstalledLocalizer.hpp"
#include "Net/NetworkErrors.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {
namespace {

// One libcurl result with what was known around it. In the table below the errno changes the
// outcome only for CURLE_COULDNT_CONNECT, and a requested stop outweighs both code and errno.
struct CodeCase {
    CURLcode code;
    bool stopRequested;
    int osErrno;
    UrlError expected;
};

class TransferFailureKind : public testing::TestWithParam<CodeCase> {};

// A failed comparison of transfer failures names them.
TEST(UrlErrors, PrintAsTheirNames) {
    EXPECT_EQ(testing::PrintToString(UrlError::cannotFindHost), "cannotFindHost");
    EXPECT_EQ(testing::PrintToString(UrlError::other), "other");
    // GoogleTest prints the value of a filled optional in parentheses.
    EXPECT_EQ(testing::PrintToString(std::optional(UrlError::noAnswer)), "(noAnswer)");
}

TEST_P(TransferFailureKind, MapsCurlsCode) {
    const auto& c = GetParam();
    EXPECT_EQ(TransferFailure(c.code, c.stopRequested, c.osErrno).urlError(), c.expected) << c.code;
}

// CURLE_COULDNT_CONNECT shows the order of the rules: with ECONNREFUSED it is cannotConnectToHost,
// with ENETUNREACH notConnectedToInternet, and with a requested stop cancelled in spite of the
// errno. CURLE_ABORTED_BY_CALLBACK without a requested stop is not a cancellation but other.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferFailureKind,
    testing::Values(CodeCase{CURLE_OPERATION_TIMEDOUT, false, 0, UrlError::timedOut},
                    CodeCase{CURLE_COULDNT_RESOLVE_HOST, false, 0, UrlError::cannotFindHost},
                    CodeCase{CURLE_COULDNT_CONNECT, false, ECONNREFUSED, UrlError::cannotConnectToHost},
                    CodeCase{CURLE_COULDNT_CONNECT, false, ENETUNREACH, UrlError::notConnectedToInternet},
                    CodeCase{CURLE_COULDNT_CONNECT, false, ENETDOWN, UrlError::notConnectedToInternet},
                    CodeCase{CURLE_PARTIAL_FILE, false, 0, UrlError::networkConnectionLost},
                    CodeCase{CURLE_RECV_ERROR, false, 0, UrlError::networkConnectionLost},
                    CodeCase{CURLE_SEND_ERROR, false, 0, UrlError::networkConnectionLost},
                    CodeCase{CURLE_GOT_NOTHING, false, 0, UrlError::networkConnectionLost},
                    CodeCase{CURLE_HTTP2, false, 0, UrlError::networkConnectionLost},
                    CodeCase{CURLE_HTTP2_STREAM, false, 0, UrlError::networkConnectionLost},
                    CodeCase{CURLE_SSL_CONNECT_ERROR, false, 0, UrlError::secureConnectionFailed},
                    CodeCase{CURLE_PEER_FAILED_VERIFICATION, false, 0, UrlError::serverCertificateUntrusted},
                    CodeCase{CURLE_SSL_PINNEDPUBKEYNOTMATCH, false, 0, UrlError::serverCertificateUntrusted},
                    CodeCase{CURLE_ABORTED_BY_CALLBACK, true, 0, UrlError::cancelled},
                    CodeCase{CURLE_WRITE_ERROR, true, 0, UrlError::cancelled},
                    CodeCase{CURLE_COULDNT_CONNECT, true, ECONNREFUSED, UrlError::cancelled},
                    CodeCase{CURLE_ABORTED_BY_CALLBACK, false, 0, UrlError::other},
                    CodeCase{CURLE_URL_MALFORMAT, false, 0, UrlError::other},
                    CodeCase{CURLE_TOO_MANY_REDIRECTS, false, 0, UrlError::other}));

struct DescribeCase {
    CURLcode code;
    std::optional<std::string> url;
    std::string expected;
};

class Describe : public testing::TestWithParam<DescribeCase> {};

// Only the code is given, so the stop state and errno keep their defaults.
TEST_P(Describe, NamesTheHostInTheTextOfTheFailure) {
    const auto& c = GetParam();
    EXPECT_EQ(NetworkErrors::describe(TransferFailure(c.code), c.url), c.expected);
}

// Taken from libcurl at run time, since the wording can differ between its versions.
const std::string sslReason = curl_easy_strerror(CURLE_SSL_CONNECT_ERROR);

// The host is shown with its port just as the URL has it: "example.com:80" keeps even the default
// port, and none is added where it is absent. An IPv6 address keeps its brackets. A URL without a
// host, such as a file URL or "not a url", is shown whole. Without a URL the name is empty, so the
// text begins with a blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, Describe,
    testing::Values(
        DescribeCase{CURLE_OPERATION_TIMEDOUT, "http://example:8080/v1/chat", "example:8080 did not respond in time."},
        DescribeCase{CURLE_OPERATION_TIMEDOUT, "https://example.com/x?y=1", "example.com did not respond in time."},
        DescribeCase{CURLE_OPERATION_TIMEDOUT, "http://example.com:80/", "example.com:80 did not respond in time."},
        DescribeCase{CURLE_OPERATION_TIMEDOUT, "file:///tmp/model.bin",
                     "file:///tmp/model.bin did not respond in time."},
        DescribeCase{CURLE_OPERATION_TIMEDOUT, "not a url", "not a url did not respond in time."},
        DescribeCase{CURLE_OPERATION_TIMEDOUT, std::nullopt, " did not respond in time."},
        DescribeCase{CURLE_OPERATION_TIMEDOUT, "http://[::1]:8080/", "[::1]:8080 did not respond in time."},
        DescribeCase{CURLE_COULDNT_RESOLVE_HOST, "https://nowhere.invalid/",
                     "Host nowhere.invalid not found. Check the address."},
        DescribeCase{CURLE_COULDNT_CONNECT, "http://127.0.0.1:9/",
                     "No route to 127.0.0.1:9. Check the address and the network connection."},
        DescribeCase{CURLE_PARTIAL_FILE, "http://h/", "The connection to h was lost. Try again."},
        DescribeCase{CURLE_RECV_ERROR, "http://h:1/", "The connection to h:1 was lost. Try again."},
        DescribeCase{CURLE_SSL_CONNECT_ERROR, "https://h/", "Cannot connect to h: " + sslReason}));

// An exception that is not a TransferFailure has no code to map, so its what() becomes the reason
// after the colon.
TEST(NetworkErrors, OtherErrorsGetTheGenericTextWithTheirOwnDescription) {
    EXPECT_EQ(NetworkErrors::describe(std::runtime_error("boom"), "http://h:1/"), "Cannot connect to h:1: boom");
}

// Fixture for tests that install a localizer. GoogleTest runs TearDown even after a failed
// assertion, so the built-in texts are back for the next test either way.
class NetworkErrorsLocalized : public testing::Test {
protected:
    void TearDown() override { InstalledLocalizer::set(std::nullopt); }
};

// The German table holds only net.timeout, in which {host} is replaced by "h". For a key it lacks,
// the key itself is shown and not the built-in English text, so a gap in the table stays visible.
TEST_F(NetworkErrorsLocalized, MakesTheTextsAndShowsKeysItLacks) {
    InstalledLocalizer::set(
        Localizer(UITexts{{"de", {{"net.timeout", "{host} hat nicht rechtzeitig geantwortet."}}}}, UILanguage::de));
    EXPECT_EQ(InstalledLocalizer::get()->locale(), UILanguage::de);
    EXPECT_EQ(NetworkErrors::describe(TransferFailure(CURLE_OPERATION_TIMEDOUT), "http://h/"),
              "h hat nicht rechtzeitig geantwortet.");
    EXPECT_EQ(NetworkErrors::describe(TransferFailure(CURLE_COULDNT_RESOLVE_HOST), "http://h/"), "net.notFound");
}

// The shipped English texts read exactly like the built-in ones.
TEST_F(NetworkErrorsLocalized, SharedEnglishTextsMatchTheBuiltInOnes) {
    const std::optional<std::string> url = "http://h:1/";
    for (auto code :
         {CURLE_OPERATION_TIMEDOUT, CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_CONNECT, CURLE_URL_MALFORMAT}) {
        // Needed in each round, because the previous one left the shared texts installed. Without
        // it, later rounds would compare those texts with themselves.
        InstalledLocalizer::set(std::nullopt);
        auto builtIn = NetworkErrors::describe(TransferFailure(code), url);
        // Japanese is asked for while English is expected, so the test holds only as long as the
        // lookup for ja gives the English wording for these texts.
        InstalledLocalizer::set(Localizer(SharedData(SharedData::resourceFile()).texts(), UILanguage::ja));
        EXPECT_EQ(NetworkErrors::describe(TransferFailure(code), url), builtIn) << code;
    }
}

struct HostCase {
    const char* host;
    bool isPrivate;
};

class PrivateHost : public testing::TestWithParam<HostCase> {};

// The host is added to the failure message, as the two booleans alone would not tell which row
// failed.
TEST_P(PrivateHost, JudgesLiteralAddressesAndLocalNames) {
    EXPECT_EQ(NetworkErrors::isPrivateHost(GetParam().host), GetParam().isPrivate) << GetParam().host;
}

INSTANTIATE_TEST_SUITE_P(Cases, PrivateHost,
                         testing::Values(HostCase{"10.1.2.3", true}, HostCase{"172.16.0.1", true},
                                         HostCase{"172.31.255.255", true}, HostCase{"192.168.0.5", true},
                                         HostCase{"169.254.1.1", true}, HostCase{"printer.local", true},
                                         HostCase{"10.0.0.1.local", true}, HostCase{"172.15.0.1", false},
                                         HostCase{"172.32.0.1", false}, HostCase{"127.0.0.1", false},
                                         HostCase{"localhost", false}, HostCase{"8.8.8.8", false},
                                         // Names that merely begin like a private address are public.
                                         HostCase{"10.example.com", false}, HostCase{"192.168.evil.com", false},
                                         HostCase{"172.16.0.1.attacker.net", false}, HostCase{"10.1", false},
                                         HostCase{"10.1.2.3:8080", false}, HostCase{"local", false},
                                         HostCase{"", false}, HostCase{"::1", false}, HostCase{"fd00::1", false}));

}  // namespace
}  // namespace tolvex
