// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The fake music service answers like the real one; other tests lean on that.

#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "service/fake_music_media.h"
#include "service/fake_music_service.h"

namespace zevo::test {
namespace {

class FakeMusicServiceTest : public ::testing::Test {
protected:
    // The client is built from service.Port(), so service must stay declared before client:
    // members are constructed in declaration order.
    FakeMusicServiceTest() : client("127.0.0.1", service.Port())
    {
        // Five-second limits make a stalled fake fail the request instead of hanging the test.
        client.set_connection_timeout(5);
        client.set_read_timeout(5);
    }

    // Returns the response body, or an empty string after a nonfatal failure that names the target
    // when no response came.
    std::string Body(const std::string& target)
    {
        const httplib::Result result = client.Get(target);
        EXPECT_TRUE(result) << target;
        return result ? result->body : std::string();
    }

    FakeMusicService service;
    httplib::Client client;
};

TEST_F(FakeMusicServiceTest, SearchAnswerHoldsOneRecordPerMatchingSong)
{
    const std::string answer =
        Body("/webmusic/getsjplayinfo?flag=6&pn=1&pr=500&type=music&key=%E6%99%B4%E5%A4%A9");

    // rfind with position 0 can only match at the start, so this checks that the answer begins
    // with the total.
    EXPECT_EQ(answer.rfind("{'total':'1',", 0), 0u) << answer;
    EXPECT_NE(answer.find("{'rid':'MUSIC_324244','songName':'晴天','album':'叶惠美','albumid':"
                          "'2915','mvflag':'1','mkvrid':'MV_179456','artist':'周杰伦'"),
              std::string::npos)
        << answer;
    // The service records the key exactly as it was sent, still percent-escaped, and one search
    // records one key.
    EXPECT_EQ(service.SearchKeys(), std::vector<std::string>{"%E6%99%B4%E5%A4%A9"});
}

TEST_F(FakeMusicServiceTest, SearchWithoutMatchGivesAnEmptyList)
{
    // Both an empty key and a key matching no song must give a list with a total of 0.
    for (const char* key : {"", "%7A%7A%7A"}) {
        EXPECT_EQ(Body(std::string("/webmusic/getsjplayinfo?flag=6&key=") + key),
                  "{'total':'0','pn':'1','rn':'500','list':[]}")
            << key;
    }
}

TEST_F(FakeMusicServiceTest, DocumentPointsDownloadsBackAtTheFake)
{
    const std::string document = Body("/webmusic/st/getNewMuiseByRid?rid=MUSIC_6736927");

    // Both download hosts in the document are the fake's own host, so following them leads back to
    // this service.
    EXPECT_NE(document.find("<mp3dl>" + service.Host() + "</mp3dl>"), std::string::npos);
    EXPECT_NE(document.find("<aacdl>" + service.Host() + "</aacdl>"), std::string::npos);
    EXPECT_NE(document.find(".mp3</mp3path>"), std::string::npos);
    EXPECT_NE(document.find(" & "), std::string::npos) << "a raw ampersand, like the original";
    // An unknown rid gives an empty Song element, and this other rid gives a document without any
    // mp3 path.
    EXPECT_EQ(Body("/webmusic/st/getNewMuiseByRid?rid=MUSIC_1"), "<Song>\n</Song>\n");
    EXPECT_EQ(Body("/webmusic/st/getNewMuiseByRid?rid=MUSIC_404404").find(".mp3"),
              std::string::npos);
}

TEST_F(FakeMusicServiceTest, ServesFilesWholeAndInRanges)
{
    // Relies on the catalogue holding at least one song.
    const FakeSong song = service.Songs().front();
    const std::string mp3 = "/resource/" + song.mp3Path;

    const httplib::Result whole = client.Get(mp3);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, song.mp3Bytes);
    EXPECT_EQ(whole->get_header_value("Content-Type"), "audio/mpeg");

    // The range 417-834 is inclusive: 834 - 417 + 1 = 418 bytes, starting at offset 417.
    const httplib::Result part = client.Get(mp3, {{"Range", "bytes=417-834"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, song.mp3Bytes.substr(417, 418));

    const httplib::Result picture = client.Get("/resource/" + song.picturePath);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->body, song.pictureBytes);
    EXPECT_EQ(client.Get("/resource/none.mp3")->status, 404);
    // The convert answer is the address of the song's highQualityPath, not its mp3Path.
    EXPECT_EQ(Body("/anti.s?type=convert_url&response=url&rid=" + song.rid + "&format=mp3"),
              service.ResourceAddress(song.highQualityPath));
}

TEST(FakeMusicMediaTest, MediaStartsWithItsFormatsSignature)
{
    const std::string mp3 = SilentMp3(1.0);
    // The silent MP3 must be a whole number of 417-byte frames.
    ASSERT_EQ(mp3.size() % 417, 0u);
    EXPECT_EQ(mp3.size() / 417, 39u); // 38.3 frames a second, rounded up
    EXPECT_EQ(mp3.substr(0, 2), "\xFF\xFB");
    const std::string aac = SilentAac(1.0);
    EXPECT_EQ(aac.size(), 44u * 11u);
    EXPECT_EQ(aac.substr(0, 2), "\xFF\xF1");
    EXPECT_EQ(SampleJpeg().substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(SamplePng().substr(0, 8), "\x89PNG\r\n\x1A\n");
}

} // namespace
} // namespace zevo::test
