// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Shared pieces of the fault-injection tests: a temporary directory tree whose files can be
// compared before and after a fault, an AppContext over fake services, a server that
// sends its head at once and then paces the body, a folder made immutable, and a search
// answer written record by record.

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_context.h"
#include "core/song_list_store.h"
#include "support/fake_desktop.h"
#include "support/fake_system.h"
#include "support/test_files.h"

namespace zevo::test {

// Every regular file below `root` with its bytes, keyed by its path relative to `root`.
using FileContents = std::map<std::string, std::string>;
FileContents ReadTree(const std::string& root);

// Milliseconds since construction.
class Stopwatch {
public:
    long long ElapsedMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - m_start)
            .count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// A song the way the search answer names it.
struct AnswerRecord {
    std::string rid;
    std::string name;
    std::string album;
    std::string artist;
};
// The service's search answer (single-quoted records, UTF-8 as given) for these records.
std::string FormatSearchAnswer(const std::vector<AnswerRecord>& records);

// True when every byte is ASCII or part of a well-formed two-byte GBK character.
bool IsWellFormedGbk(const std::string& text);

// One connection at a time on 127.0.0.1: reads a request, sends `head` (which must end in
// the blank line) at once, then the body one byte every `gapMs`, then closes.
class PacedServer {
public:
    PacedServer(std::string head, std::string body, int gapMs);
    ~PacedServer();
    PacedServer(const PacedServer&) = delete;
    PacedServer& operator=(const PacedServer&) = delete;
    std::string Url(const std::string& path) const;

private:
    void Serve();
    bool Pause(int ms) const;

    std::string m_head;
    std::string m_body;
    int m_gapMs;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// Sets the immutable attribute on a directory, so that no entry in it can be created,
// renamed or removed, also not by root (who ignores permission bits). Cleared again on
// destruction.
class ImmutableFolder {
public:
    explicit ImmutableFolder(std::string path);
    ~ImmutableFolder();
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    bool Active() const { return m_active; }

private:
    bool SetImmutable(bool on);
    std::string m_path;
    bool m_active = false;
};

// Fake services, a song list and SaveFolder inside a fresh temporary directory, in
// one AppContext. The hosts are set per test.
class FaultTest : public ::testing::Test {
protected:
    FaultTest();
    ~FaultTest() override;

    void PointHostsAt(const std::string& host);
    void SetKeyword(const std::string& utf8) { m_keyword = utf8; }
    // Appends a row with these cells (UTF-8 given, stored as GBK) and selects it.
    int AddSelectedRow(const std::string& name, const std::string& singer, const std::string& rid,
                       const Text& status);
    std::vector<Text> MessageTexts() const;

    std::string m_root; // temporary directory
    std::string m_saveDir; // m_root + "/save", SaveFolder at start
    FakeSystem m_system;
    FakeDesktop m_desktop;
    SongListStore m_songs;
    SaveFolder m_saveFolder{FindSettingsLocation(m_system)};
    std::string m_keyword; // UTF-8
    bool m_standard = true;
    AppContext m_context{m_system,
                         m_desktop,
                         m_songs,
                         m_saveFolder,
                         {},
                         [this] { return m_standard; },
                         [this] { return m_keyword; }};
};

} // namespace zevo::test
