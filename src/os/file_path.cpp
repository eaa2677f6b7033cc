#include "core/file_path.h"

#include "text/codepage.h"

namespace zevo {

FilePath FilePath::Join(const Text& name) const
{
    return FilePath(m_native + "/" + GbkToUtf8(name));
}

FilePath FilePath::WithoutTrailingSeparators() const
{
    std::string native = m_native;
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
    return FilePath(slash == 0 ? std::string("/") : m_native.substr(0, slash));
}

bool FitsGbk(std::string_view native)
{
    return GbkToUtf8(Utf8ToGbk(native)) == native;
}

} // namespace zevo
