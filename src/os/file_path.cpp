// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "os/file_path.h"

namespace zevo {

FilePath FilePath::Join(const FilePath& name) const
{
    // No separator check: "/music/" joined with "a.mp3" gives "/music//a.mp3".
    return FilePath(m_native + "/" + name.m_native);
}

FilePath FilePath::WithoutTrailingSeparators() const
{
    std::string native = m_native;
    // The size bound keeps the root: "///" becomes "/", while "a//" becomes "a".
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    return FilePath(std::move(native));
}

FilePath FilePath::WithTrailingSeparator() const
{
    if (m_native.empty() || EndsWithSeparator())
        return *this;
    return FilePath(m_native + "/");
}

FilePath FilePath::Parent() const
{
    const size_t slash = m_native.rfind('/');
    if (slash == std::string::npos)
        return {};
    // A slash at index 0 means the root, so "/a" gives "/"; "/x/y" gives "/x" and "x/" gives "x".
    return FilePath(slash == 0 ? std::string("/") : m_native.substr(0, slash));
}

FilePath FilePath::LastName() const
{
    const size_t slash = m_native.rfind('/');
    // A name ending in "/" yields an empty path.
    return slash == std::string::npos ? *this : FilePath(m_native.substr(slash + 1));
}

} // namespace zevo
