// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The assembled program, offscreen, against a search service on loopback that answers late,
// never, or with a failure: the window goes on answering while a search waits, the newest
// search decides the list, and a failed search says so.

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui/program.h"
#include "gui/search_edit.h"
#include "service/fake_music_service.h"
#include "support/accessibility_events.h"
#include "support/raw_http_server.h"

namespace zevo::test {
namespace {

// The keywords the service knows, as the search sends them (every byte escaped).
constexpr const char* kSilent = "key=%73%69%6C%65%6E%74"; // "silent": never answers
constexpr const char* kLate = "key=%6C%61%74%65"; // "late": answers after 1.5 s
constexpr const char* kNow = "key=%6E%6F%77"; // "now": answers at once
constexpr const char* kBroken = "key=%62%72%6F%6B%65%6E"; // "broken": a proxy's 502

FakeSong SongNamed(const std::string& name)
{
    FakeSong song;
    song.rid = "MUSIC_" + name;
    song.name = name;
    song.artist = "Singer";
    song.album = "Album";
    song.albumId = "1";
    song.artistId = "2";
    return song;
}

ScriptedResponse AnswerSearch(const RecordedRequest& request)
{
    const auto asked = [&request](const char* key) {
        return request.target.find(key) != std::string::npos;
    };
    if (asked(kSilent)) {
        ScriptedResponse silent;
        silent.neverAnswer = true;
        return silent;
    }
    if (asked(kBroken))
        return ScriptedResponse::Status(502, "Bad Gateway", "<html>bad gateway</html>");
    if (asked(kLate)) {
        ScriptedResponse late = ScriptedResponse::Ok(FakeMusicService::FormatSearchAnswer(
            {SongNamed("Late One"), SongNamed("Late Two"), SongNamed("Late Three")}));
        late.delayMs = 1500;
        return late;
    }
    return ScriptedResponse::Ok(FakeMusicService::FormatSearchAnswer({SongNamed("Now One")}));
}

// Closes every message box as it shows, as a user clicking OK would, noting text and icon.
class BoxCloser {
public:
    BoxCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible() && !box->property("zevoClosing").toBool()) {
                    box->setProperty("zevoClosing", true);
                    m_seen.push_back({box->text().toStdString(), box->icon()});
                    box->done(QMessageBox::Ok);
                }
            }
        });
        m_timer.start(10);
    }
    const std::vector<std::pair<std::string, QMessageBox::Icon>>& Seen() const { return m_seen; }

private:
    QTimer m_timer;
    std::vector<std::pair<std::string, QMessageBox::Icon>> m_seen;
};

class WindowWaitsTest : public ::testing::Test {
protected:
    WindowWaitsTest() : m_server(&AnswerSearch)
    {
        const std::string host = "127.0.0.1:" + std::to_string(m_server.Port());
        program.Context().hosts = ServiceHosts{host, host};
        program.Show();
        QApplication::processEvents();
    }

    // Types the keyword and presses 搜索; how long the press took, in milliseconds.
    qint64 Search(const char* keyword)
    {
        program.Window().SearchBox()->setText(QString::fromUtf8(keyword));
        QElapsedTimer pressed;
        pressed.start();
        program.Window().SearchButton()->click();
        return pressed.elapsed();
    }

    std::vector<std::string> ListedNames()
    {
        std::vector<std::string> names;
        for (const SongListStore::Row& row : program.Songs().Snapshot())
            names.push_back(row[kColumnName]);
        return names;
    }

    BoxCloser boxes;
    RawHttpServer m_server;
    Program program;
};

// A search on a service that never answers holds up nothing: the press returns at once,
// the loop keeps turning, the window shows that it waits; a newer search replaces it.
TEST_F(WindowWaitsTest, SearchOnASilentServiceLeavesTheWindowAnswering)
{
    EXPECT_LT(Search("silent"), 1000) << "the press waited for the service";
    bool ticked = false;
    QTimer::singleShot(100, &program.Window(), [&ticked] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&ticked] { return ticked; }, 1000));
    EXPECT_TRUE(program.Search().Waiting());
    EXPECT_EQ(program.Window().cursor().shape(), Qt::BusyCursor);

    std::vector<SearchOutcome> ended;
    QObject::connect(&program.Search(), &WindowSearch::finished, &program.Window(),
                     [&ended](SearchResult result) { ended.push_back(result.outcome); });
    EXPECT_LT(Search("now"), 1000);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ListedNames().empty(); }, 5000));
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Now One"});
    EXPECT_EQ(ended, std::vector<SearchOutcome>{SearchOutcome::Found});
    EXPECT_FALSE(program.Search().Waiting());
    EXPECT_EQ(program.Window().cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(boxes.Seen().empty());
}

// The newer keyword wins: the answer of an older search that comes in after the newer
// one's is dropped, never shown over the newer list.
TEST_F(WindowWaitsTest, AnOlderAnswerNeverReplacesANewerList)
{
    Search("late");
    Search("now");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ListedNames().empty(); }, 5000));
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Now One"});
    // The late answer has come and gone meanwhile.
    QTest::qWait(2500);
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Now One"});
    EXPECT_FALSE(program.Search().Waiting());
    EXPECT_TRUE(boxes.Seen().empty());

    // Alone, the late answer fills the list.
    Search("late");
    ASSERT_TRUE(QTest::qWaitFor([this] { return ListedNames().size() == 3; }, 5000));
}

// A service that fails says so, with the warning icon, and the list is emptied.
TEST_F(WindowWaitsTest, FailedSearchSaysTheServiceFailed)
{
    Search("now");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ListedNames().empty(); }, 5000));
    Search("broken");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.Seen().empty(); }, 5000));
    EXPECT_EQ(boxes.Seen().front().first, "连接音乐服务失败，请检查网络后重试");
    EXPECT_EQ(boxes.Seen().front().second, QMessageBox::Warning);
    EXPECT_TRUE(ListedNames().empty());
}

// A screen reader hears that a search waits, once it has waited a moment, and what it found.
TEST_F(WindowWaitsTest, ASearchIsSpokenWhileItWaitsAndWhenItEnds)
{
    AccessibilityEvents heard;
    Search("silent");
    ASSERT_TRUE(QTest::qWaitFor([&heard] { return !heard.Announced().empty(); }, 5000));
    EXPECT_EQ(heard.Announced(), std::vector<std::string>{"正在搜索..."});

    heard.Clear();
    Search("late");
    ASSERT_TRUE(QTest::qWaitFor([this] { return ListedNames().size() == 3; }, 5000));
    QCoreApplication::processEvents();
    ASSERT_FALSE(heard.Announced().empty());
    EXPECT_EQ(heard.Announced().back(), "找到 3 首歌曲");

    // A failed search says so in its message box alone.
    heard.Clear();
    Search("broken");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.Seen().empty(); }, 5000));
    for (const std::string& said : heard.Announced())
        EXPECT_EQ(said.find("找到"), std::string::npos) << said;
}

} // namespace
} // namespace zevo::test
