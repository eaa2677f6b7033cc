// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The media player module: QtMediaPlayer behind the factory the program loads at the first
// preview.

#include <QObject>

#include "player/media_framework.h"
#include "player/media_player_factory.h"
#include "player/qt_media_player.h"

// Called on a worker before the first player is made, so that the framework's start-up
// does not hold up the window.
extern "C" Q_DECL_EXPORT void zevo_prepare_media_framework()
{
    zevo::PrepareMediaFramework();
}

namespace zevo {

class QtMediaPlayerModule : public QObject, public MediaPlayerFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEVO_MEDIA_PLAYER_FACTORY_IID)
    Q_INTERFACES(zevo::MediaPlayerFactory)

public:
    std::unique_ptr<MediaPlayer> CreatePlayer(std::unique_ptr<MediaReader> reader) override
    {
        return std::make_unique<QtMediaPlayer>(std::move(reader));
    }
};

} // namespace zevo

#include "qt_media_player_module.moc"
