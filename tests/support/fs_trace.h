// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reads the file-system calls the trace shim (fs_trace_shim.c) recorded and judges them as a
// crash would: which names in a folder a power cut could leave, and with what data. The
// model is the pessimistic one crash-consistency checkers use: file data survives only
// when a sync of that file came after it was written; the folder's entries survive up to
// its last sync, and any later change to them may or may not (in the order they were made,
// as a journaling file system keeps them).

#include <map>
#include <string>
#include <vector>

namespace zevo::test {

struct TraceCall {
    std::string kind; // open, close, write, copy, sync, rename, link, unlink, out
    std::vector<std::string> fields; // the rest of the line
};

std::vector<TraceCall> ReadTrace(const std::string& path);

// How one name in the folder came to be, found in the trace.
struct NamedFile {
    std::string path;
    size_t namedAt = 0; // the call that gave the name its final file (open, rename, link)
    bool namedByMove = false; // a rename or link (the data existed before the name)
    size_t dataSyncedAt = 0; // the file's last sync after its last write; 0: none
    size_t folderSyncedAt = 0; // the folder's first sync after namedAt and dataSyncedAt; 0: none
    size_t reportedAt = 0; // the first "out" line that names the path; 0: none
};

// Every name of `folder` ending in `suffix` that names a file at the end of the trace.
std::vector<NamedFile> NamesMadeIn(const std::vector<TraceCall>& trace, const std::string& folder,
                                   const std::string& suffix);

// A state a crash after call `after` may leave: names in the folder and the bytes of each
// that are sure to be there (a file never synced counts as empty).
struct CrashState {
    size_t after = 0;
    // path -> bytes that survive; -1 for a file that was there before the trace, untouched
    std::map<std::string, long long> files;
};

// Every distinct state of `folder` a crash at any point of the trace may leave, names ending
// in `suffix` only.
std::vector<CrashState> CrashStates(const std::vector<TraceCall>& trace, const std::string& folder,
                                    const std::string& suffix);

// Writes each state into a fresh folder below `scratch`, each file holding that many bytes
// of `content`, and reads back every name ending in `suffix` there: the states in which one
// is not `content` whole, with the name.
std::vector<std::pair<CrashState, std::string>> StatesWithCutFiles(
    const std::vector<CrashState>& states, const std::string& scratch, const std::string& suffix,
    const std::string& content);

} // namespace zevo::test
