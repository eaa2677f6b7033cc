// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A song list, fake services and the fake music service, joined in an AppContext
// whose hosts all point at the fake. The search box text and the quality switch are
// plain members a test sets.

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include "core/app_context.h"
#include "core/song_list_store.h"
#include "os/job_threads.h"
#include "service/fake_music_service.h"
#include "support/closed_port.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"

namespace zevo::test {

class LookupTest : public ::testing::Test {
protected:
    LookupTest();
    void TearDown() override;

    // The search box text, UTF-8.
    void SetKeyword(const std::string& utf8);
    void SetStandardQuality(bool standard) { m_standard = standard; }

    // Runs a search for `utf8Keyword` and checks that it reached the service.
    void SearchFor(std::string_view utf8Keyword);
    // The catalogue song with that rid; fails the test when there is none.
    FakeSong CatalogueSong(std::string_view rid) const;

    FakeMusicService service; // outlives the system services, whose workers talk to it
    FakeSystem system;
    FakeDesktop desktop;
    SongListStore songs;
    SaveFolder saveFolder{FindSettingsLocation(system)};
    AppContext context;
    // The resolutions' jobs; the first to go.
    JobThreads jobs;

private:
    mutable std::mutex m_mutex;
    std::string m_keyword;
    std::atomic<bool> m_standard{true};
};

} // namespace zevo::test
