/*
 * Implements the test runtime. It records every message box, clipboard write, folder prompt and
 * shown file, and counts popups and window loads, all under one mutex, so threads started through
 * it can call in while the test reads copies through the accessors. File and INI calls go straight
 * to the real helpers on disk, and HTTP calls go to the real ones unless a test sets a
 * replacement. Threads it starts are owned here and must be joined, which the destructor does
 * before it deletes the temporary program directory the constructor made.
 */
#include "fake_runtime.h"

#include <cstdlib>
#include <filesystem>

#include "core/file_services.h"
#include "core/ini_file.h"
#include "web/http_download.h"
#include "web/http_file.h"

namespace zevo::test {

FakeRuntime::FakeRuntime()
{
    // mkdtemp fills in the trailing XXXXXX in place, so the string's buffer must be writable; on
    // success it holds the created directory's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "zevo-test-XXXXXX").string();
    // On failure m_tempDir stays empty, and the destructor then removes nothing.
    if (::mkdtemp(pattern.data()))
        m_tempDir = pattern;
    programDirectory = FilePath(m_tempDir);
    desktopDirectory = FilePath(m_tempDir + "/Desktop/");
}

FakeRuntime::~FakeRuntime()
{
    // Joining first keeps a routine still running from losing the directory it works in.
    JoinThreads();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!m_tempDir.empty())
        std::filesystem::remove_all(m_tempDir, ignored);
}

void FakeRuntime::MessageBox(const Text& text, int iconFlag)
{
    std::lock_guard lock(m_mutex);
    m_messages.push_back({text, iconFlag});
}

void FakeRuntime::StartThread(std::function<void()> routine)
{
    std::lock_guard lock(m_mutex);
    // The thread runs from here on; it is stored under the lock so a concurrent JoinThreads swap
    // cannot miss it.
    m_threads.emplace_back(std::move(routine));
}

Bytes FakeRuntime::HttpReadFile(const Text& address)
{
    if (httpReadFile)
        return httpReadFile(address);
    return zevo::HttpReadFile(address);
}

bool FakeRuntime::FileExists(const FilePath& name)
{
    return PathExistsOnDisk(name.Native());
}

bool FakeRuntime::WriteFile(const FilePath& name, const Bytes& bytes)
{
    return WriteWholeFile(name.Native(), bytes);
}

bool FakeRuntime::RenameFile(const FilePath& oldName, const FilePath& newName)
{
    return RenameNoReplace(oldName.Native(), newName.Native());
}

void FakeRuntime::SetClipboardText(const Text& text)
{
    std::lock_guard lock(m_mutex);
    m_clipboard.push_back(text);
}

Text FakeRuntime::IniRead(const FilePath& file, const Text& section, const Text& key,
                          const Text& defaultValue)
{
    return ReadIniValue(file.Native(), section, key, defaultValue);
}

bool FakeRuntime::IniWrite(const FilePath& file, const Text& section, const Text& key,
                           const Text& value)
{
    return WriteIniValue(file.Native(), section, key, value);
}

FilePath FakeRuntime::IniReadPath(const FilePath& file, const Text& section, const Text& key,
                                  const FilePath& defaultValue)
{
    return ReadIniPath(file.Native(), section, key, defaultValue);
}

bool FakeRuntime::IniWritePath(const FilePath& file, const Text& section, const Text& key,
                               const FilePath& value)
{
    return WriteIniPath(file.Native(), section, key, value);
}

FilePath FakeRuntime::ProgramDirectory()
{
    return programDirectory;
}

FilePath FakeRuntime::DesktopDirectory()
{
    return desktopDirectory;
}

FilePath FakeRuntime::BrowseForFolder(const Text& prompt)
{
    std::lock_guard lock(m_mutex);
    m_prompts.push_back(prompt);
    return folderBrowserAnswer;
}

ScreenPoint FakeRuntime::MousePosition()
{
    return mousePosition;
}

void FakeRuntime::PopupMenu(ProgramMenu, ScreenPoint)
{
    std::lock_guard lock(m_mutex);
    ++m_popups;
}

bool FakeRuntime::LoadWindow(ProgramWindow)
{
    std::lock_guard lock(m_mutex);
    ++m_loads;
    return loadWindowResult;
}

void FakeRuntime::ProcessEvents()
{
    // eventPumps is atomic, so this needs no lock.
    ++eventPumps;
}

bool FakeRuntime::ShowFileInFolder(const FilePath& path)
{
    std::lock_guard lock(m_mutex);
    m_shownFiles.push_back(path);
    return showFileResult;
}

// A bounded replacement wins, then the plain replacement with a size check, then the real read.
// The middle case ignores maxSeconds. With maxBytes 10, a 12-byte reply becomes empty Bytes, while
// a reply of exactly 10 bytes is returned whole.
Bytes FakeRuntime::HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds)
{
    if (httpReadBoundedFile)
        return httpReadBoundedFile(address, maxBytes, maxSeconds);
    if (httpReadFile) {
        Bytes bytes = httpReadFile(address);
        return bytes.size() > maxBytes ? Bytes() : bytes;
    }
    return zevo::HttpReadBoundedFile(address, maxBytes, maxSeconds);
}

DownloadOutcome FakeRuntime::DownloadToFile(const Text& address, int fd,
                                            const DownloadProgress& progress)
{
    if (downloadToFile)
        return downloadToFile(address, fd, progress);
    return DownloadIntoFile(address, fd, progress);
}

std::vector<FilePath> FakeRuntime::ShownFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_shownFiles;
}

void FakeRuntime::JoinThreads()
{
    // Each round takes the current threads out under the lock and joins them without it. A routine
    // that starts another thread while being joined can take the lock, and its new thread is
    // picked up in the next round. The loop ends when a round finds no threads.
    for (;;) {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_mutex);
            threads.swap(m_threads);
        }
        if (threads.empty())
            return;
        for (std::thread& t : threads)
            t.join();
    }
}

std::vector<RecordedMessage> FakeRuntime::Messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<Text> FakeRuntime::ClipboardWrites() const
{
    std::lock_guard lock(m_mutex);
    return m_clipboard;
}

std::vector<Text> FakeRuntime::FolderPrompts() const
{
    std::lock_guard lock(m_mutex);
    return m_prompts;
}

int FakeRuntime::PopupCount() const
{
    std::lock_guard lock(m_mutex);
    return m_popups;
}

int FakeRuntime::LoadWindowCount() const
{
    std::lock_guard lock(m_mutex);
    return m_loads;
}

} // namespace zevo::test
