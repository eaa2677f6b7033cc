// HttpReadFile: one GET, redirects followed, the body whatever the status.

#include <gtest/gtest.h>

#include "support/closed_port.h"
#include "support/raw_http_server.h"
#include "web/http_file.h"

namespace zevo::test {
namespace {

ScriptedResponse MovedTo(const std::string& target)
{
    ScriptedResponse moved = ScriptedResponse::Status(302, "Found", "moved");
    moved.head += "\r\nLocation: " + target;
    return moved;
}

TEST(HttpReadFile, ReadsTheBodyOfTheFinalResponse)
{
    const Bytes file = std::string("ID3\0\x01\xFFmp3 data", 13);
    RawHttpServer server([&file](const RecordedRequest& r) {
        if (r.target == "/song.mp3")
            return ScriptedResponse::ServeFile(r, file, "audio/mpeg");
        if (r.target == "/hop")
            return MovedTo("/song.mp3");
        if (r.target == "/away")
            return MovedTo("file:///etc/hostname");
        if (r.target == "/cut") {
            ScriptedResponse cut = ScriptedResponse::Ok(std::string(50, 'z'));
            cut.resetAfterBytes = 100;  // the 83-byte head and part of the body
            return cut;
        }
        return ScriptedResponse::Status(404, "Not Found", "no such file");
    });

    EXPECT_EQ(HttpReadFile(server.Url("/song.mp3")), file);
    EXPECT_EQ(HttpReadFile(server.Url("/hop")), file);
    EXPECT_EQ(HttpReadFile(server.Url("/missing")), "no such file");
    EXPECT_EQ(HttpReadFile(server.Url("/away")), "");

    const Bytes partial = HttpReadFile(server.Url("/cut"));
    EXPECT_FALSE(partial.empty());
    EXPECT_LT(partial.size(), 50u);
    EXPECT_EQ(partial, std::string(partial.size(), 'z'));

    const std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 6u);
    for (const RecordedRequest& request : requests)
        EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(requests[2].target, "/song.mp3");  // the redirect's second leg
}

TEST(HttpReadFile, NothingForUnusableAddressesOrNoConnection)
{
    const ClosedPort refusing;
    for (const Text& address : {Text(), Text("ftp://127.0.0.1/x"), Text("not an address"),
                                Text(refusing.Url("/"))}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(HttpReadFile(address), "");
    }
}

} // namespace
} // namespace zevo::test
