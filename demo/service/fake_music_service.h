// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A stand-in for the music service on 127.0.0.1, answering the requests the program sends
// the way the real service does:
//   GET /webmusic/getsjplayinfo?...&key=<keyword>  search answer: a JavaScript-style object
//       whose 'list' holds one single-quoted record per song whose name or singer contains
//       the keyword (UTF-8, letter case ignored); an empty list for an empty key or no match
//   GET /webmusic/st/getNewMuiseByRid?rid=<rid>     song-information document, XML-looking
//       but not well-formed; "<Song>\n</Song>\n" for an unknown rid
//   GET /anti.s?type=convert_url&response=url&rid=<rid>&format=mp3
//       the high-quality mp3 address as plain text; empty for an unknown rid
//   GET /resource/<path>                            the song and picture files, with ranges
// The download host inside its documents is the fake itself, so every address it hands out
// comes back to it. It runs on a thread of its own from construction to destruction.
// Free of Qt: the tests use it, and so does the stand-alone demo service.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fake_music_catalogue.h"

namespace zevo::test {

class FakeMusicService {
public:
    // Listens on `port` of 127.0.0.1, any free one for 0. Port() is -1 when that failed.
    explicit FakeMusicService(std::vector<FakeSong> catalogue = DefaultCatalogue(), int port = 0);
    ~FakeMusicService();
    FakeMusicService(const FakeMusicService&) = delete;
    FakeMusicService& operator=(const FakeMusicService&) = delete;

    int Port() const;
    // "127.0.0.1:<port>": what the program takes as player, conversion and download host.
    std::string Host() const;

    void AddSong(FakeSong song);
    std::vector<FakeSong> Songs() const;

    // Targets of the requests received so far, in arrival order, as sent (still encoded).
    std::vector<std::string> RequestTargets() const;
    // The key= values of the search requests, as sent (still percent-encoded).
    std::vector<std::string> SearchKeys() const;

    // Runs on the server's thread before a song-information document is sent, with the
    // rid asked for: lets a test act while a resolution is waiting for its answer.
    void SetSongInfoHook(std::function<void(const std::string& rid)> hook);

    // The answers themselves, as the server sends them.
    std::string SearchAnswer(std::string_view keyword) const;
    std::string SongInfoDocument(std::string_view rid) const;
    std::string HighQualityAddress(std::string_view rid) const;
    // "http://127.0.0.1:<port>/resource/<path>"
    std::string ResourceAddress(std::string_view path) const;

    // A search answer for any list of songs, records in the given order.
    static std::string FormatSearchAnswer(const std::vector<FakeSong>& songs);

private:
    struct Server;
    std::unique_ptr<Server> m_server;
};

} // namespace zevo::test
