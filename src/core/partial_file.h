#pragma once

// The hidden file a download is written into before it gets a song's name,
// ".zevo-download-N.part" in the download folder. Its owner holds a lock on it (flock) for
// as long as it lives, so a partial file nobody holds is the leftover of a run that was
// killed or closed, and may go. Names are file-system names.

#include <string>

namespace zevo {

inline constexpr char kPartialFilePrefix[] = ".zevo-download-";
inline constexpr char kPartialFileSuffix[] = ".part";

// One partial file, created empty and locked under the first number whose name is free.
// Removed again when it goes out of scope, unless Keep() was called.
class PartialFile {
public:
    // Check Valid(): false when the folder takes no new file.
    explicit PartialFile(const std::string& folder);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    bool Valid() const { return m_fd >= 0; }
    // Open for reading and writing.
    int Fd() const { return m_fd; }
    const std::string& Path() const { return m_path; }
    // The file went on to a name of its own: it is no longer removed, and the lock goes.
    void Keep();

private:
    int m_fd = -1;
    int m_slot = -1;
    std::string m_path;
};

// Puts a file that is being written under a name of its own (the copy where renames are
// missing) among the files RemoveHeldPartialFiles removes, until Release() or the end of
// its scope: cut off, it must not pass for the whole song. Only for a file this process
// created exclusively.
class HeldFileName {
public:
    explicit HeldFileName(const std::string& path);
    ~HeldFileName() { Release(); }
    HeldFileName(const HeldFileName&) = delete;
    HeldFileName& operator=(const HeldFileName&) = delete;

    void Release();

private:
    int m_slot = -1;
};

// Removes the partial files in `folder` that no running process holds.
void RemoveStalePartialFiles(const std::string& folder);

// Removes every partial file this process holds now. Async-signal-safe: for a handler of
// the signals that end the process.
void RemoveHeldPartialFiles();

} // namespace zevo
