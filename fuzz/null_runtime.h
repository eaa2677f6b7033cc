#pragma once

// A runtime that does nothing, for fuzzing routines that report through it.

#include "core/runtime.h"

namespace zevo::fuzz {

class NullRuntime : public Runtime {
public:
    void MessageBox(const Text&, int) override {}
    void StartThread(std::function<void()>) override {}
    Bytes HttpReadFile(const Text&) override { return {}; }
    bool FileExists(const FilePath&) override { return false; }
    bool WriteFile(const FilePath&, const Bytes&) override { return false; }
    bool RenameFile(const FilePath&, const FilePath&) override { return false; }
    void SetClipboardText(const Text&) override {}
    Text IniRead(const FilePath&, const Text&, const Text&, const Text& defaultValue) override
    {
        return defaultValue;
    }
    bool IniWrite(const FilePath&, const Text&, const Text&, const Text&) override { return false; }
    FilePath IniReadPath(const FilePath&, const Text&, const Text&,
                         const FilePath& defaultValue) override
    {
        return defaultValue;
    }
    bool IniWritePath(const FilePath&, const Text&, const Text&, const FilePath&) override
    {
        return false;
    }
    FilePath ProgramDirectory() override { return FilePath("/nonexistent"); }
    FilePath DesktopDirectory() override { return {}; }
    FilePath BrowseForFolder(const Text&) override { return {}; }
    ScreenPoint MousePosition() override { return {}; }
    void PopupMenu(ProgramMenu, ScreenPoint) override {}
    bool LoadWindow(ProgramWindow) override { return false; }
    void ProcessEvents() override {}
    bool ShowFileInFolder(const FilePath&) override { return false; }
    Bytes HttpReadBoundedFile(const Text&, size_t, long) override { return {}; }
    DownloadOutcome DownloadToFile(const Text&, int, const DownloadProgress&) override
    {
        return {};
    }
};

} // namespace zevo::fuzz
