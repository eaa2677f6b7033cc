#pragma once

// A runtime that does nothing, for fuzzing routines that report through it.

#include "core/runtime.h"

namespace zevo::fuzz {

class NullRuntime : public Runtime {
public:
    void MessageBox(const Text&, int) override {}
    void StartThread(std::function<void()>) override {}
    Bytes HttpReadFile(const Text&) override { return {}; }
    bool FileExists(const Text&) override { return false; }
    bool WriteFile(const Text&, const Bytes&) override { return false; }
    bool RenameFile(const Text&, const Text&) override { return false; }
    void SetClipboardText(const Text&) override {}
    Text IniRead(const Text&, const Text&, const Text&, const Text& defaultValue) override
    {
        return defaultValue;
    }
    bool IniWrite(const Text&, const Text&, const Text&, const Text&) override { return false; }
    Text ProgramDirectory() override { return "/nonexistent"; }
    Text DesktopDirectory() override { return {}; }
    Text BrowseForFolder(const Text&) override { return {}; }
    ScreenPoint MousePosition() override { return {}; }
    void PopupMenu(ProgramMenu, ScreenPoint) override {}
    bool LoadWindow(ProgramWindow) override { return false; }
    void ProcessEvents() override {}
    bool ShowFileInFolder(const Text&) override { return false; }
    Bytes HttpReadBoundedFile(const Text&, size_t, long) override { return {}; }
    DownloadOutcome DownloadToFile(const Text&, int, const DownloadProgress&) override
    {
        return {};
    }
};

} // namespace zevo::fuzz
