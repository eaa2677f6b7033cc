// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A recording desktop for tests: what the window would show is recorded, with set answers
// for the folder browser and the file manager. Safe to call from any thread.

#include <mutex>
#include <vector>

#include "core/front_end.h"

namespace zevo::test {

struct RecordedMessage {
    Text text;
    MessageIcon icon = MessageIcon::Information;
};

class FakeDesktop : public Desktop {
public:
    void MessageBox(const Text& text, MessageIcon icon) override
    {
        Record(m_messages, RecordedMessage{text, icon});
    }
    void SetClipboardText(const Text& text) override { Record(m_clipboard, text); }
    FilePath BrowseForFolder(const Text& prompt) override
    {
        Record(m_prompts, prompt);
        return folderBrowserAnswer;
    }
    bool ShowFileInFolder(const FilePath& path) override
    {
        Record(m_shownFiles, path);
        return showFileResult;
    }

    std::vector<RecordedMessage> Messages() const { return Read(m_messages); }
    std::vector<Text> ClipboardWrites() const { return Read(m_clipboard); }
    std::vector<Text> FolderPrompts() const { return Read(m_prompts); }
    std::vector<FilePath> ShownFiles() const { return Read(m_shownFiles); }

    // Settings of the fake, set before use.
    FilePath folderBrowserAnswer; // what the folder browser returns (empty = cancel)
    bool showFileResult = true;

private:
    template <typename T> void Record(std::vector<T>& list, T entry)
    {
        std::lock_guard lock(m_mutex);
        list.push_back(std::move(entry));
    }
    template <typename T> T Read(const T& recorded) const
    {
        std::lock_guard lock(m_mutex);
        return recorded;
    }

    mutable std::mutex m_mutex;
    std::vector<RecordedMessage> m_messages;
    std::vector<Text> m_clipboard;
    std::vector<Text> m_prompts;
    std::vector<FilePath> m_shownFiles;
};

} // namespace zevo::test
