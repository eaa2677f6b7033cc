// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lookup_fixture.h"

#include "lookup/song_search.h"
#include "text/gbk.h"

namespace zevo::test {

// Both hosts point at the fake. The lambdas read the quality switch and the keyword at each call,
// so a test can change them after construction.
LookupTest::LookupTest()
    : context{system,
              desktop,
              songs,
              saveFolder,
              ServiceHosts{service.Host(), service.Host()},
              [this] { return m_standard.load(); },
              [this] {
                  // Locked like SetKeyword, so a reader on another thread never sees the string
                  // while it is being assigned.
                  std::lock_guard lock(m_mutex);
                  return m_keyword;
              }}
{
}

void LookupTest::TearDown()
{
    // Workers hold the context; they must end before the fixture does.
    system.JoinThreads();
}

void LookupTest::SetKeyword(const std::string& utf8)
{
    std::lock_guard lock(m_mutex);
    m_keyword = utf8;
}

void LookupTest::SearchFor(std::string_view utf8Keyword)
{
    // Counting the recorded keys before and after makes the test fail when the search sent
    // nothing.
    const size_t before = service.SearchKeys().size();
    SetKeyword(std::string(utf8Keyword));
    SearchSongs(context);
    ASSERT_EQ(service.SearchKeys().size(), before + 1) << "no search request was sent";
}

FakeSong LookupTest::CatalogueSong(std::string_view rid) const
{
    for (const FakeSong& song : service.Songs())
        if (song.rid == rid)
            return song;
    // The failure is nonfatal, and the default song lets the caller go on.
    ADD_FAILURE() << "no song " << rid << " in the catalogue";
    return {};
}

} // namespace zevo::test
