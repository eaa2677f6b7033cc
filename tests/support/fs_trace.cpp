// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/fs_trace.h"

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/test_files.h"

namespace zevo::test {
namespace {

// lastWrite and lastSync are trace call indices counted from 1, so 0 means the file was never
// written or synced.
struct Inode {
    long long size = 0; // bytes written so far
    // Copied from size at each successful sync of the file.
    long long syncedSize = 0; // bytes sure to survive
    size_t lastWrite = 0;
    size_t lastSync = 0;
    bool fresh = true; // made during the trace; false for a file that was there before
};

// Replays the trace's names and data up to each call.
class Replay {
public:
    // The folder is matched as an exact string against the path an fd was opened with, and as a
    // prefix of names.
    explicit Replay(std::string folder) : m_folder(std::move(folder)) {}

    void Apply(size_t at, const TraceCall& call)
    {
        const auto& f = call.fields;
        // An inode is made only the first time a path is seen. It counts as fresh only when that
        // first open's flags field has O_CREAT, so a path opened without it is treated as a file
        // that was there before. Reopening a known path leaves that mark alone.
        if (call.kind == "open" && f.size() >= 2) {
            const int fd = std::stoi(f[0]);
            auto named = m_names.find(f[1]);
            if (named == m_names.end()) {
                named = m_names.emplace(f[1], NewInode()).first;
                m_inodes.back().fresh = f.size() >= 3 && (std::stoi(f[2]) & O_CREAT);
            }
            m_fds[fd] = named->second;
            m_fdPaths[fd] = f[1];
        } else if (call.kind == "close" && !f.empty()) {
            m_fds.erase(std::stoi(f[0]));
            m_fdPaths.erase(std::stoi(f[0]));
        } else if (call.kind == "write" && f.size() >= 2) {
            Written(std::stoi(f[0]), std::stoll(f[1]), at);
        } else if (call.kind == "copy" && f.size() >= 3) {
            // For copy the second field is the destination fd, which receives the bytes.
            Written(std::stoi(f[1]), std::stoll(f[2]), at);
        } else if (call.kind == "sync" && f.size() >= 2 && f[1] == "0") {
            const int fd = std::stoi(f[0]);
            if (m_fdPaths.count(fd) && m_fdPaths[fd] == m_folder) {
                m_lastFolderSync = at;
                m_durableNames = FolderNames();
            } else if (m_fds.count(fd)) {
                Inode& inode = m_inodes[m_fds[fd]];
                inode.syncedSize = inode.size;
                inode.lastSync = at;
            }
        } else if ((call.kind == "rename" || call.kind == "link") && f.size() >= 3 && f[2] == "0") {
            const auto from = m_names.find(f[0]);
            const int inode = from == m_names.end() ? NewInode() : from->second;
            m_names[f[1]] = inode;
            if (call.kind == "rename" && f[0] != f[1])
                m_names.erase(f[0]);
        } else if (call.kind == "unlink" && f.size() >= 2 && f[1] == "0") {
            // The inode stays in m_inodes, so fds still open on it keep counting writes.
            m_names.erase(f[0]);
        }
    }

    // The folder's names and the file each names, now.
    std::map<std::string, int> FolderNames() const
    {
        std::map<std::string, int> names;
        for (const auto& [path, inode] : m_names) {
            // Only direct children count. For folder "/d", "/d/a" is kept, while "/d/" and
            // "/d/x/a" are dropped.
            if (path.size() > m_folder.size() + 1 && path.starts_with(m_folder + "/")
                && path.find('/', m_folder.size() + 1) == std::string::npos)
                names.emplace(path, inode);
        }
        return names;
    }

    const std::map<std::string, int>& DurableNames() const { return m_durableNames; }
    size_t LastFolderSync() const { return m_lastFolderSync; }
    const Inode& InodeOf(int inode) const { return m_inodes.at(static_cast<size_t>(inode)); }
    int InodeNamed(const std::string& path) const
    {
        const auto named = m_names.find(path);
        return named == m_names.end() ? -1 : named->second;
    }

private:
    // Inodes are indices into m_inodes and are never reused.
    int NewInode()
    {
        m_inodes.emplace_back();
        return static_cast<int>(m_inodes.size() - 1);
    }
    void Written(int fd, long long bytes, size_t at)
    {
        if (!m_fds.count(fd))
            return;
        Inode& inode = m_inodes[m_fds[fd]];
        inode.size += bytes;
        inode.lastWrite = at;
    }

    std::string m_folder;
    std::map<std::string, int> m_names;
    std::map<int, int> m_fds;
    std::map<int, std::string> m_fdPaths;
    std::vector<Inode> m_inodes;
    std::map<std::string, int> m_durableNames;
    size_t m_lastFolderSync = 0;
};

bool HasSuffix(const std::string& path, const std::string& suffix)
{
    return path.size() >= suffix.size() && path.ends_with(suffix);
}

} // namespace

// An unreadable file yields an empty trace, and empty lines are skipped.
std::vector<TraceCall> ReadTrace(const std::string& path)
{
    std::vector<TraceCall> calls;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.empty())
            continue;
        TraceCall call{fields.front(), {}};
        call.fields.assign(fields.begin() + 1, fields.end());
        // A printed line is one field, its tabs kept.
        if (call.kind == "out")
            call.fields = {line.substr(std::min(line.size(), call.kind.size() + 1))};
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<NamedFile> NamesMadeIn(const std::vector<TraceCall>& trace, const std::string& folder,
                                   const std::string& suffix)
{
    // Call indices start at 1, so 0 can mean "none".
    Replay replay(folder);
    std::map<std::string, NamedFile> made;
    std::map<int, std::string> fdPaths;
    for (size_t i = 0; i < trace.size(); ++i) {
        const TraceCall& call = trace[i];
        const size_t at = i + 1;
        const int before = call.fields.empty() ? -1 : replay.InodeNamed(call.fields.back());
        replay.Apply(at, call);
        const auto& f = call.fields;
        std::string named;
        // A candidate name must end in suffix and be a direct child of the folder at that call. A
        // later open, rename or link of the same name overwrites namedAt, so the last one is kept;
        // a successful unlink drops the record.
        if (call.kind == "open" && f.size() >= 2 && before < 0)
            named = f[1];
        if ((call.kind == "rename" || call.kind == "link") && f.size() >= 3 && f[2] == "0")
            named = f[1];
        if (!named.empty() && HasSuffix(named, suffix) && replay.FolderNames().count(named))
            made[named] = NamedFile{named, at, call.kind != "open", 0, 0, 0};
        if (call.kind == "unlink" && f.size() >= 2 && f[1] == "0")
            made.erase(f[0]);
    }
    std::vector<NamedFile> files;
    for (auto& [path, file] : made) {
        // Names gone by the end of the trace are left out.
        const int inode = replay.InodeNamed(path);
        if (inode < 0)
            continue;
        const Inode& data = replay.InodeOf(inode);
        // A write at call 4 and a sync at 6 give 6. Another write at 7 leaves lastSync below
        // lastWrite, so the value stays 0.
        if (data.lastSync > data.lastWrite)
            file.dataSyncedAt = data.lastSync;
        // The folder's first sync after both; and the first line that reports the path.
        Replay again(folder);
        for (size_t i = 0; i < trace.size(); ++i) {
            const size_t at = i + 1;
            const TraceCall& call = trace[i];
            again.Apply(at, call);
            // LastFolderSync() equals the current index only when this very call was a successful
            // folder sync.
            if (file.folderSyncedAt == 0 && call.kind == "sync" && again.LastFolderSync() == at
                && at > file.namedAt && at > file.dataSyncedAt)
                file.folderSyncedAt = at;
            if (file.reportedAt == 0 && call.kind == "out" && !call.fields.empty()
                && call.fields[0].find(path) != std::string::npos)
                file.reportedAt = at;
        }
        files.push_back(file);
    }
    return files;
}

std::vector<CrashState> CrashStates(const std::vector<TraceCall>& trace, const std::string& folder,
                                    const std::string& suffix)
{
    std::vector<CrashState> states;
    std::set<std::map<std::string, long long>> seen;
    // Crash points run from 0 (before any call) to after the last call. Data comes from the full
    // replay up to the crash. Names come from replaying up to the folder's last sync there, then
    // from each longer prefix up to the crash. With a folder sync at 3 and a crash after 5, names
    // as of calls 3, 4 and 5 are tried.
    for (size_t crash = 0; crash <= trace.size(); ++crash) {
        // The names: durable up to the folder's last sync before the crash, and any number
        // of the later calls in their order.
        Replay upToCrash(folder);
        for (size_t i = 0; i < crash; ++i)
            upToCrash.Apply(i + 1, trace[i]);
        Replay names(folder);
        size_t applied = 0;
        for (; applied < upToCrash.LastFolderSync(); ++applied)
            names.Apply(applied + 1, trace[applied]);
        for (;; ++applied) {
            CrashState state{crash, {}};
            for (const auto& [path, inode] : names.FolderNames()) {
                const Inode& data = upToCrash.InodeOf(inode);
                if (HasSuffix(path, suffix))
                    state.files[path] = data.fresh ? data.syncedSize : -1;
            }
            // States are deduplicated by their files map alone, so after keeps the first crash
            // point that produced each one.
            if (seen.insert(state.files).second)
                states.push_back(state);
            if (applied >= crash)
                break;
            names.Apply(applied + 1, trace[applied]);
        }
    }
    return states;
}

std::vector<std::pair<CrashState, std::string>> StatesWithCutFiles(
    const std::vector<CrashState>& states, const std::string& scratch, const std::string& suffix,
    const std::string& content)
{
    std::vector<std::pair<CrashState, std::string>> cut;
    for (const CrashState& state : states) {
        const std::string root = scratch + "/state";
        // The state folder is rebuilt for every state, so no file carries over from one state to
        // the next.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        for (const auto& [path, bytes] : state.files) {
            if (bytes < 0)
                continue; // there before, untouched
            const std::string name = std::filesystem::path(path).filename().string();
            // Only the file name is kept, so paths are flattened into one folder. A count past
            // content's length still writes the whole content.
            WriteFileBytes(root + "/" + name,
                           content.substr(0, static_cast<size_t>(std::max(0LL, bytes))));
        }
        for (const auto& entry : std::filesystem::directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            // Files that were there before are never written, so they are absent and never
            // checked.
            if (HasSuffix(name, suffix) && ReadFileBytes(entry.path().string()) != content)
                cut.emplace_back(state, name);
        }
    }
    std::filesystem::remove_all(scratch + "/state");
    return cut;
}

} // namespace zevo::test
