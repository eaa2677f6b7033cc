// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/deferred_media_player.h"
#include "player/fake_media_player.h"

namespace zevo {
namespace {

using test::FakeMediaPlayer;

// Opens with a player that answers before it returns: 1 opened, 0 failed, -1 no answer yet.
int OpenNow(MediaPlayer& player, const Text& address)
{
    int result = -1;
    player.MediaOpen(address, [&result](bool opened) { result = opened ? 1 : 0; });
    return result;
}

// Builds a FakeMediaPlayer on demand and keeps an eye on it.
struct PlayerFactory {
    int built = 0;
    FakeMediaPlayer* last = nullptr;
    bool openResult = true;
    int length = 185;

    DeferredMediaPlayer::Factory Make()
    {
        return [this] {
            auto player = std::make_unique<FakeMediaPlayer>();
            player->openResult = openResult;
            player->length = length;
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

// From the first open on, the deferred player answers as the player it built would answer
// alone: the same results, states and length after every step of a preview, the media's
// own end included. That player is built once, at that first open.
TEST(DeferredMediaPlayerTest, FromTheFirstOpenOnAnswersAsThePlayerItBuilt)
{
    PlayerFactory factory;
    DeferredMediaPlayer deferred(factory.Make());
    FakeMediaPlayer direct;
    struct Step {
        const char* what;
        std::function<int(MediaPlayer&)> run; // its result, or 0 for none
    };
    const Step steps[] = {
        {"open", [](MediaPlayer& p) { return OpenNow(p, "http://127.0.0.1/a.mp3"); }},
        {"length", [](MediaPlayer& p) { return p.MediaLength(); }},
        {"play at 2 s", [](MediaPlayer& p) { return int{p.MediaPlay(2000)}; }},
        {"pause", [](MediaPlayer& p) { return p.MediaPause(), 0; }},
        {"resume", [](MediaPlayer& p) { return int{p.MediaPlay(-1)}; }},
        {"stop", [](MediaPlayer& p) { return p.MediaStop(), 0; }},
        {"open another", [](MediaPlayer& p) { return OpenNow(p, "b.mp3"); }},
        {"play", [](MediaPlayer& p) { return int{p.MediaPlay(0)}; }},
        {"close", [](MediaPlayer& p) { return p.MediaClose(), 0; }},
        {"play after close", [](MediaPlayer& p) { return int{p.MediaPlay(0)}; }},
    };
    direct.length = factory.length = 240;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int expected = step.run(direct);
        EXPECT_EQ(step.run(deferred), expected);
        EXPECT_EQ(deferred.MediaState(), direct.MediaState());
        EXPECT_EQ(deferred.MediaLength(), direct.MediaLength());
        if (std::string(step.what) == "play") {
            // The media reaches its end: the deferred player tells what its player tells.
            direct.state = kMediaStopped;
            factory.last->state = kMediaStopped;
            EXPECT_EQ(deferred.MediaState(), kMediaStopped);
        }
    }
    EXPECT_EQ(factory.built, 1);
}

TEST(DeferredMediaPlayerTest, FailedFirstOpenReportsFalseAndKeepsThePlayer)
{
    PlayerFactory factory;
    factory.openResult = false;
    DeferredMediaPlayer player(factory.Make());
    EXPECT_EQ(OpenNow(player, "missing.mp3"), 0);
    EXPECT_EQ(player.MediaState(), kMediaNone);
    EXPECT_FALSE(player.MediaPlay(-1));
    EXPECT_TRUE(player.Built());
    factory.last->openResult = true;
    EXPECT_EQ(OpenNow(player, "found.mp3"), 1);
    EXPECT_EQ(factory.built, 1);
}

TEST(DeferredMediaPlayerTest, CloseDuringTheFirstOpenReachesThePlayerThatIsOpening)
{
    PlayerFactory factory;
    DeferredMediaPlayer player([&factory] {
        auto inner = factory.Make()();
        // The player waits for its media to load.
        static_cast<FakeMediaPlayer*>(inner.get())->holdOpens = true;
        return inner;
    });
    EXPECT_EQ(OpenNow(player, "slow.mp3"), -1);
    ASSERT_EQ(factory.built, 1);
    player.MediaClose();
    EXPECT_FALSE(factory.last->FinishOpen());
    const std::vector<std::string> expected{"open slow.mp3", "close"};
    EXPECT_EQ(factory.last->calls, expected);
}

TEST(DeferredMediaPlayerTest, FactoryWithoutPlayerLeavesOpensFailing)
{
    DeferredMediaPlayer empty({});
    EXPECT_EQ(OpenNow(empty, "a.mp3"), 0);
    DeferredMediaPlayer none([] { return std::unique_ptr<MediaPlayer>(); });
    EXPECT_EQ(OpenNow(none, "a.mp3"), 0);
    EXPECT_EQ(none.MediaState(), kMediaNone);
    EXPECT_FALSE(none.Built());
}

// A volume set before the real player exists is the one it starts with; later ones reach it.
TEST(DeferredMediaPlayerTest, TheVolumeSetBeforeTheFirstOpenReachesThePlayer)
{
    PlayerFactory factory;
    DeferredMediaPlayer player(factory.Make());
    EXPECT_EQ(player.MediaPosition(), -1);
    player.SetMediaVolume(0.4);
    EXPECT_EQ(player.MediaVolume(), 0.4);
    EXPECT_EQ(factory.built, 0);
    ASSERT_EQ(OpenNow(player, "http://media.test/a.aac"), 1);
    ASSERT_NE(factory.last, nullptr);
    EXPECT_EQ(factory.last->volume, 0.4);
    player.SetMediaVolume(0.7);
    EXPECT_EQ(factory.last->volume, 0.7);
    EXPECT_EQ(player.MediaVolume(), 0.7);
    ASSERT_TRUE(player.MediaPlay(5000));
    EXPECT_EQ(player.MediaPosition(), 5000);
}

// The framework's preparation runs before the first player is built; the first open waits
// for it as a step of its own, without holding up the caller. What happens meanwhile counts:
// a newer open replaces the waiting one, a close drops it, and the preparation runs once.
TEST(DeferredMediaPlayerTest, TheFirstOpenWaitsForThePreparationWithoutBlocking)
{
    const struct {
        const char* what;
        bool secondOpen;
        bool close;
        std::vector<std::string> calls; // of the player built
        std::vector<std::string> told; // the opens reported, by address
    } rows[] = {
        {"one open", false, false, {"open a.aac"}, {"a.aac"}},
        {"a second open meanwhile", true, false, {"open b.aac"}, {"b.aac"}},
        {"a close meanwhile", false, true, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PlayerFactory factory;
        int preparations = 0;
        std::function<void()> ready;
        DeferredMediaPlayer player(factory.Make(), [&](std::function<void()> whenReady) {
            ++preparations;
            ready = std::move(whenReady);
        });
        std::vector<std::string> told;
        const auto open = [&](const Text& address) {
            player.MediaOpen(address, [&told, address](bool opened) {
                if (opened)
                    told.push_back(address);
            });
        };
        open("a.aac");
        if (row.secondOpen)
            open("b.aac");
        if (row.close)
            player.MediaClose();
        EXPECT_EQ(preparations, 1);
        EXPECT_EQ(factory.built, 0); // nothing of the framework on the caller's thread yet
        EXPECT_EQ(player.MediaState(), kMediaNone);
        EXPECT_TRUE(told.empty());
        ASSERT_TRUE(ready);
        ready();
        EXPECT_EQ(told, row.told);
        if (!row.told.empty()) {
            ASSERT_EQ(factory.built, 1);
            EXPECT_EQ(factory.last->calls, row.calls);
        }
        // Later opens go straight to the player.
        open("c.aac");
        EXPECT_EQ(preparations, 1);
        EXPECT_EQ(told.back(), "c.aac");
        EXPECT_EQ(factory.built, 1);
    }
}

// A preparation that ends after its player has gone reaches nothing.
TEST(DeferredMediaPlayerTest, APreparationEndingAfterThePlayerIsGoneIsHarmless)
{
    PlayerFactory factory;
    std::function<void()> ready;
    {
        DeferredMediaPlayer player(
            factory.Make(), [&](std::function<void()> whenReady) { ready = std::move(whenReady); });
        player.MediaOpen("a.aac", [](bool) { FAIL() << "reported after the player went"; });
    }
    ASSERT_TRUE(ready);
    ready();
    EXPECT_EQ(factory.built, 0);
}

} // namespace
} // namespace zevo
