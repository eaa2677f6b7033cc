#pragma once

// The runtime services that need no toolkit: threads, HTTP, files, the settings file and
// the user's folders. The window's runtime and the terminal's derive from it and add what
// only they can show (message boxes, clipboard, menus, windows, the file manager).

#include <atomic>
#include <memory>

#include "core/runtime.h"

namespace zevo {

class SystemRuntime : public Runtime {
public:
    SystemRuntime();

    void StartThread(std::function<void()> routine) override;
    Bytes HttpReadFile(const Text& address) override;
    bool FileExists(const FilePath& name) override;
    bool WriteFile(const FilePath& name, const Bytes& bytes) override;
    bool RenameFile(const FilePath& oldName, const FilePath& newName) override;
    Text IniRead(const FilePath& file, const Text& section, const Text& key,
                 const Text& defaultValue) override;
    bool IniWrite(const FilePath& file, const Text& section, const Text& key,
                  const Text& value) override;
    Bytes HttpReadBoundedFile(const Text& address, size_t maxBytes, long maxSeconds) override;
    DownloadOutcome DownloadToFile(const Text& address, int fd,
                                   const DownloadProgress& progress) override;
    FilePath IniReadPath(const FilePath& file, const Text& section, const Text& key,
                         const FilePath& defaultValue) override;
    bool IniWritePath(const FilePath& file, const Text& section, const Text& key,
                      const FilePath& value) override;

    // The executable's directory, found through /proc/self/exe (links resolved).
    FilePath ProgramDirectory() override;
    FilePath DesktopDirectory() override;
    bool ProgramDirectoryWritable() override;
    FilePath ConfigDirectory() override;
    FilePath UserDownloadFolder() override;

    // Worker threads started here that have not finished yet.
    int LiveWorkers() const;

private:
    std::shared_ptr<std::atomic<int>> m_liveWorkers;
};

// Whether a program in `directory` counts as portable: the user may write there and it is
// not under /usr (a program there is an installed one, even for root, who may write anywhere).
bool IsPortableProgramDirectory(const FilePath& directory);

} // namespace zevo
