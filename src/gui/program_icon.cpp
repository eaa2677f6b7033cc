// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/program_icon.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <QPixmap>

#include "os/regular_file.h"
#include "player/picture_box.h"

namespace zevo {
namespace {

// Far more than any icon; a bigger file at that name is no icon of ours.
constexpr size_t kMaxIconFileBytes = size_t{4} << 20;

} // namespace

FilePath ProgramIconFile(const FilePath& programDirectory)
{
    if (programDirectory.IsEmpty())
        return {};
    const FilePath icon = programDirectory.Join(FilePath("zevo.png"));
    std::error_code error;
    if (!std::filesystem::is_regular_file(icon.Native(), error))
        return {};
    return icon;
}

QIcon ProgramIcon(const FilePath& programDirectory)
{
    const FilePath file = ProgramIconFile(programDirectory);
    std::string bytes;
    int error = 0;
    if (!file.IsEmpty()
        && ReadRegularFile(file, kMaxIconFileBytes, Links::Follow, bytes, error)
               == FileRead::Read) {
        const QImage picture = ImageOfFileBytes(bytes);
        if (!picture.isNull())
            return QIcon(QPixmap::fromImage(picture));
    }
    return QIcon::fromTheme(QLatin1String(kProgramIconName));
}

} // namespace zevo
