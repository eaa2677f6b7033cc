// The rules the four fetchers share through their one HTTP exchange, checked through each
// fetcher against servers on 127.0.0.1: an option libcurl refuses ends the request before
// anything is sent, and port 0 is connected to by none of them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <string>

#include "support/raw_http_server.h"
#include "text/gbk.h"
#include "web/fetch_page.h"
#include "web/fetch_page_inet.h"
#include "web/http_download.h"
#include "web/http_file.h"

namespace zevo::test {
namespace {

// libcurl takes no text option longer than 8,000,000 bytes.
const Text kOverlongProxy(8'000'001, 'p');

TEST(HttpExchange, ARefusedOptionEndsTheTextFetchUnsentAndTheCallerUntouched)
{
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("direct"); });
    Text sendCookies = "a=1";
    Text returnedCookies = "stale cookies";
    Text headers = "X-Mine: 1";
    Text returnedHeaders = "stale headers";
    Bytes postBytes;

    const Bytes body = FetchPageInet(server.Url("/anti.s"), 1, "abc", &sendCookies,
                                     &returnedCookies, &headers, &returnedHeaders, false,
                                     &postBytes, kOverlongProxy);

    // The named proxy could not be set: the request must not go out without it.
    EXPECT_EQ(body, "");
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(sendCookies, "a=1");
    EXPECT_EQ(returnedCookies, "stale cookies");
    EXPECT_EQ(headers, "X-Mine: 1");
    EXPECT_EQ(returnedHeaders, "stale headers");
    EXPECT_EQ(postBytes, "");
}

TEST(HttpExchange, ARefusedOptionGivesThePageFetcherItsSessionText)
{
    RawHttpServer server([](const RecordedRequest&) { return ScriptedResponse::Ok("direct"); });
    Text statusText;

    const Text page = FetchPage(server.Url("/"), 0, {}, nullptr, nullptr, {}, nullptr, false, {},
                                {}, kOverlongProxy, {}, {}, 0, nullptr, &statusText);

    EXPECT_EQ(page, "");
    EXPECT_EQ(statusText, Gbk("702 创建WinHttp会话失败!"));
    EXPECT_TRUE(server.Requests().empty());
}

// An address with port 0 names no port: nothing is connected to, not even a proxy on its
// behalf. The text fetcher alone reads port 0 as the scheme's default, as its port rule says.
TEST(HttpExchange, PortZeroIsConnectedToByNone)
{
    RawHttpServer proxy([](const RecordedRequest&) { return ScriptedResponse::Ok("via proxy"); });
    const Text proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    const Text address = "http://songs.example.invalid:0/a";
    const auto started = std::chrono::steady_clock::now();

    Text statusText;
    EXPECT_EQ(FetchPage(address, 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {},
                        proxyAddress, {}, {}, 2, nullptr, &statusText),
              "");
    EXPECT_EQ(statusText, Gbk("711 发送请求失败!"));
    EXPECT_TRUE(proxy.Requests().empty());

    EXPECT_EQ(HttpReadFile("http://127.0.0.1:0/a"), "");
    EXPECT_EQ(HttpReadBoundedFile("http://127.0.0.1:0/a", 100, 2), "");
    char folder[] = "/tmp/zevo-port0-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/song.mp3";
    const DownloadOutcome outcome = DownloadFile("http://127.0.0.1:0/a", file, {});
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.complete);
    EXPECT_NE(::access(file.c_str(), F_OK), 0);
    ::rmdir(folder);

    EXPECT_EQ(FetchPageInet(address, 0, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                            proxyAddress),
              "via proxy");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].requestLine, "GET http://songs.example.invalid/a HTTP/1.1");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// Port 0 named by a redirect is no more a port than one in the caller's address: the
// proxy is never asked for it, by any of the fetchers that may go through one.
TEST(HttpExchange, ARedirectToPortZeroIsNotFollowedThroughAProxy)
{
    RawHttpServer proxy([](const RecordedRequest& request) {
        if (request.target.find(":0") != std::string::npos)
            return ScriptedResponse::Ok("port zero");
        ScriptedResponse moved = ScriptedResponse::Status(302, "Found");
        moved.head += request.target.ends_with("/s") ? "\r\nLocation: https://songs.example.invalid:0/x"
                                                    : "\r\nLocation: http://songs.example.invalid:0/x";
        return moved;
    });
    const Text proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    const auto started = std::chrono::steady_clock::now();

    Text statusText;
    EXPECT_EQ(FetchPage("http://songs.example.invalid/a", 0, {}, nullptr, nullptr, {}, nullptr,
                        false, {}, {}, proxyAddress, {}, {}, 2, nullptr, &statusText),
              "");
    EXPECT_EQ(statusText, Gbk("712 服务器未响应!"));
    EXPECT_NE(FetchPageInet("http://songs.example.invalid/b", 0, {}, nullptr, nullptr, nullptr,
                            nullptr, false, nullptr, proxyAddress),
              "port zero");

    // Nor is a tunnel asked for on its behalf.
    EXPECT_EQ(FetchPage("http://songs.example.invalid/s", 0, {}, nullptr, nullptr, {}, nullptr,
                        false, {}, {}, proxyAddress, {}, {}, 2, nullptr, &statusText),
              "");
    EXPECT_EQ(statusText, Gbk("712 服务器未响应!"));

    ASSERT_EQ(proxy.Requests().size(), 3u);
    EXPECT_EQ(proxy.Requests()[0].target, "http://songs.example.invalid/a");
    EXPECT_EQ(proxy.Requests()[1].target, "http://songs.example.invalid/b");
    EXPECT_EQ(proxy.Requests()[2].target, "http://songs.example.invalid/s");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// A transfer that another thread gives up on ends soon after, whatever the server does:
// silent from the start, silent after a few bytes, or trickling without end.
TEST(HttpExchange, ACancelledTransferEndsWithinASecondOrSo)
{
    const struct {
        const char* name;
        ScriptedResponse answer;
    } rows[] = {
        {"silent", [] {
             ScriptedResponse answer;
             answer.neverAnswer = true;
             return answer;
         }()},
        {"stalls", [] {
             ScriptedResponse answer = ScriptedResponse::Ok(std::string(1000, 'x'));
             answer.stallAfterBytes = 100;
             return answer;
         }()},
        {"trickles", [] {
             ScriptedResponse answer = ScriptedResponse::Ok("tick");
             answer.addContentLength = false;
             answer.endlessBody = true;
             answer.trickleMs = 20;
             return answer;
         }()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RawHttpServer server([&row](const RecordedRequest&) { return row.answer; });
        char name[] = "/tmp/zevo-cancel-XXXXXX";
        const int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        ::unlink(name);
        std::atomic<bool> cancelled{false};
        DownloadLimits limits; // a minute of silence before the stall guard would end it
        limits.cancelled = &cancelled;
        std::thread canceller([&cancelled] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancelled = true;
        });
        const auto start = std::chrono::steady_clock::now();
        const DownloadOutcome outcome = DownloadIntoFile(server.Url("/song.mp3"), fd, {}, limits);
        const auto took = std::chrono::steady_clock::now() - start;
        canceller.join();
        ::close(fd);
        EXPECT_FALSE(outcome.complete);
        EXPECT_LT(took, std::chrono::seconds(5));
    }
}

} // namespace
} // namespace zevo::test
