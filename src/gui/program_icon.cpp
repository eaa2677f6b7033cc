// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/program_icon.h"

#include <filesystem>
#include <system_error>

#include <QFile>
#include <QImageReader>
#include <QPixmap>

#include <fcntl.h>

#include "os/unique_fd.h"

namespace zevo {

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
    // Opened by its bytes, as a folder's name need not be UTF-8; never waits on what is no
    // regular file by now.
    const UniqueFd fd(
        file.IsEmpty() ? -1 : ::open(file.Native().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    QFile device;
    if (fd.Get() >= 0 && device.open(fd.Get(), QIODevice::ReadOnly)) {
        const QImage picture = QImageReader(&device).read();
        if (!picture.isNull())
            return QIcon(QPixmap::fromImage(picture));
    }
    return QIcon::fromTheme(QLatin1String(kProgramIconName));
}

} // namespace zevo
