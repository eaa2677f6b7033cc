/*
 * Records desktop calls into lists and counters guarded by m_mutex, and answers with the preset
 * fields folderBrowserAnswer, mousePosition and showFileResult. The read methods copy a list or
 * counter while holding the same mutex, so a test can inspect what was recorded while other
 * threads keep calling.
 */
#include "fake_desktop.h"

namespace zevo::test {

void FakeDesktop::MessageBox(const Text& text, int iconFlag)
{
    // Entries are appended in call order, so Messages() lists them oldest first.
    std::lock_guard lock(m_mutex);
    m_messages.push_back({text, iconFlag});
}

void FakeDesktop::SetClipboardText(const Text& text)
{
    std::lock_guard lock(m_mutex);
    m_clipboard.push_back(text);
}

FilePath FakeDesktop::BrowseForFolder(const Text& prompt)
{
    std::lock_guard lock(m_mutex);
    m_prompts.push_back(prompt);
    return folderBrowserAnswer;
}

ScreenPoint FakeDesktop::MousePosition()
{
    // No lock is taken and nothing is recorded; only the preset field is returned.
    return mousePosition;
}

void FakeDesktop::PopupMenu(ProgramMenu, ScreenPoint)
{
    std::lock_guard lock(m_mutex);
    // Popups and window loads are only counted; the menu, point and window arguments are dropped.
    ++m_popups;
}

bool FakeDesktop::LoadWindow(ProgramWindow)
{
    std::lock_guard lock(m_mutex);
    ++m_loads;
    return true;
}

bool FakeDesktop::ShowFileInFolder(const FilePath& path)
{
    std::lock_guard lock(m_mutex);
    m_shownFiles.push_back(path);
    return showFileResult;
}

std::vector<FilePath> FakeDesktop::ShownFiles() const
{
    std::lock_guard lock(m_mutex);
    // The copy is taken under the lock, so the caller holds a snapshot that later calls do not
    // change.
    return m_shownFiles;
}

std::vector<RecordedMessage> FakeDesktop::Messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<Text> FakeDesktop::ClipboardWrites() const
{
    std::lock_guard lock(m_mutex);
    return m_clipboard;
}

std::vector<Text> FakeDesktop::FolderPrompts() const
{
    std::lock_guard lock(m_mutex);
    return m_prompts;
}

int FakeDesktop::PopupCount() const
{
    std::lock_guard lock(m_mutex);
    return m_popups;
}

int FakeDesktop::LoadWindowCount() const
{
    std::lock_guard lock(m_mutex);
    return m_loads;
}

} // namespace zevo::test
