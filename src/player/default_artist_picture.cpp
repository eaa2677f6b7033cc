// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/default_artist_picture.h"

#include <QFile>

namespace zevo {

const Bytes& DefaultArtistPicture()
{
    // Read on the first call only and kept for the rest of the run; C++ runs this initialisation
    // once, even when several threads make that first call together.
    static const Bytes picture = [] {
        QFile file(QStringLiteral(":/player/default_artist.jpg"));
        // A resource that cannot be opened leaves empty bytes, and every later call gets those
        // same empty bytes.
        if (!file.open(QIODevice::ReadOnly))
            return Bytes();
        const QByteArray bytes = file.readAll();
        return Bytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }();
    return picture;
}

} // namespace zevo
