#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/deferred_media_player.h"
#include "player/fake_media_player.h"

namespace zevo {
namespace {

using test::FakeMediaPlayer;

// Builds a FakeMediaPlayer on demand and keeps an eye on it.
struct PlayerFactory {
    int built = 0;
    FakeMediaPlayer* last = nullptr;
    bool openResult = true;

    DeferredMediaPlayer::Factory Make()
    {
        return [this] {
            auto player = std::make_unique<FakeMediaPlayer>();
            player->openResult = openResult;
            last = player.get();
            ++built;
            return player;
        };
    }
};

TEST(DeferredMediaPlayerTest, AnswersAsAnEmptyPlayerWithoutBuildingOne)
{
    PlayerFactory factory;
    DeferredMediaPlayer player(factory.Make());
    player.MediaPause();
    player.MediaStop();
    player.MediaClose();
    EXPECT_EQ(player.MediaState(), kMediaNone);
    EXPECT_EQ(player.MediaLength(), 0);
    EXPECT_FALSE(player.MediaPlay(-1));
    EXPECT_FALSE(player.MediaPlay(1500));
    EXPECT_EQ(factory.built, 0);
    EXPECT_FALSE(player.Built());
}

TEST(DeferredMediaPlayerTest, FirstOpenBuildsOncePlayerAndEverythingAfterReachesIt)
{
    PlayerFactory factory;
    DeferredMediaPlayer player(factory.Make());
    ASSERT_TRUE(player.MediaOpen("http://127.0.0.1/a.mp3"));
    ASSERT_EQ(factory.built, 1);
    FakeMediaPlayer* inner = factory.last;
    EXPECT_EQ(player.MediaState(), kMediaStopped);
    EXPECT_EQ(player.MediaLength(), inner->length);
    EXPECT_TRUE(player.MediaPlay(2000));
    EXPECT_EQ(player.MediaState(), kMediaPlaying);
    player.MediaPause();
    EXPECT_EQ(player.MediaState(), kMediaPaused);
    player.MediaStop();
    EXPECT_TRUE(player.MediaOpen("b.mp3"));
    player.MediaClose();
    EXPECT_EQ(player.MediaState(), kMediaNone);
    EXPECT_EQ(factory.built, 1);
    const std::vector<std::string> expected{"open http://127.0.0.1/a.mp3", "length", "play 2000",
                                            "pause", "stop", "open b.mp3", "close"};
    EXPECT_EQ(inner->calls, expected);
}

TEST(DeferredMediaPlayerTest, FailedFirstOpenReportsFalseAndKeepsThePlayer)
{
    PlayerFactory factory;
    factory.openResult = false;
    DeferredMediaPlayer player(factory.Make());
    EXPECT_FALSE(player.MediaOpen("missing.mp3"));
    EXPECT_EQ(player.MediaState(), kMediaNone);
    EXPECT_FALSE(player.MediaPlay(-1));
    EXPECT_TRUE(player.Built());
    factory.last->openResult = true;
    EXPECT_TRUE(player.MediaOpen("found.mp3"));
    EXPECT_EQ(factory.built, 1);
}

TEST(DeferredMediaPlayerTest, CloseDuringTheFirstOpenReachesThePlayerThatIsOpening)
{
    PlayerFactory factory;
    DeferredMediaPlayer player([&factory, &player] {
        auto inner = factory.Make()();
        // The preview closes while the player waits for its media to load.
        static_cast<FakeMediaPlayer*>(inner.get())->whileOpening = [&player] { player.MediaClose(); };
        return inner;
    });
    EXPECT_FALSE(player.MediaOpen("slow.mp3"));
    ASSERT_EQ(factory.built, 1);
    const std::vector<std::string> expected{"open slow.mp3", "close"};
    EXPECT_EQ(factory.last->calls, expected);
}

TEST(DeferredMediaPlayerTest, FactoryWithoutPlayerLeavesOpensFailing)
{
    DeferredMediaPlayer empty({});
    EXPECT_FALSE(empty.MediaOpen("a.mp3"));
    DeferredMediaPlayer none([] { return std::unique_ptr<MediaPlayer>(); });
    EXPECT_FALSE(none.MediaOpen("a.mp3"));
    EXPECT_EQ(none.MediaState(), kMediaNone);
    EXPECT_FALSE(none.Built());
}

} // namespace
} // namespace zevo
