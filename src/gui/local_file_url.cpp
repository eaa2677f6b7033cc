// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/local_file_url.h"

#include <filesystem>
#include <system_error>

#include <QByteArray>
#include <QString>

namespace zevo {

QUrl LocalFileUrl(const FilePath& path)
{
    std::error_code ignored;
    // Any error from absolute is ignored; a relative name is made absolute against the current
    // directory.
    const std::string absolute = std::filesystem::absolute(path.Native(), ignored).native();
    const QByteArray encoded =
        QByteArray::fromStdString(absolute).toPercentEncoding(QByteArrayLiteral("/"));
    return QUrl(QStringLiteral("file://") + QString::fromLatin1(encoded), QUrl::StrictMode);
}

} // namespace zevo
