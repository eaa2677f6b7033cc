// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/media_player_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>
#include <QtGlobal>

#include "player/media_player_factory.h"
#include "player/media_player_reader.h"

namespace zevo {

QString MediaPlayerModuleName()
{
    return QStringLiteral(ZEVO_MEDIA_PLAYER_MODULE_NAME);
}

QStringList MediaPlayerModuleFolders()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    return {programFolder.path(), QDir::cleanPath(programFolder.filePath(
                                      QStringLiteral(ZEVO_MEDIA_PLAYER_MODULE_FOLDER)))};
}

bool PrepareModuleMediaFramework(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(MediaPlayerModuleName());
        if (!QFileInfo::exists(path))
            continue;
        // Loaded here stays loaded: the plugin loader of the GUI thread then finds it so.
        QLibrary module(path);
        using Prepare = void (*)();
        if (auto prepare =
                reinterpret_cast<Prepare>(module.resolve("zevo_prepare_media_framework"))) {
            prepare();
            return true;
        }
    }
    return false; // CreateModuleMediaPlayer says why
}

std::unique_ptr<MediaPlayer> CreateModuleMediaPlayer(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(MediaPlayerModuleName());
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded: players made by the module may live until the process ends.
        QPluginLoader loader(path);
        auto* factory = qobject_cast<MediaPlayerFactory*>(loader.instance());
        if (factory)
            return factory->CreatePlayer(MakeHttpMediaReader());
        // The preview only says that playing failed; the reason goes to the log.
        qWarning("media player module %s not loaded: %s", qUtf8Printable(path),
                 qUtf8Printable(loader.errorString()));
    }
    // A program copied alone into another folder lands here: say what it needs, and where.
    qWarning("media player module %s not found in %s: the preview cannot play",
             qUtf8Printable(MediaPlayerModuleName()),
             qUtf8Printable(folders.join(QStringLiteral(", "))));
    return nullptr;
}

} // namespace zevo
