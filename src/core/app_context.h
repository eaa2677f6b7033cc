// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the program's routines reach of the shell: the system services, the message boxes,
// the song list, SaveFolder, the service hosts, the tag setting and the two controls that
// logic reads. The window and the terminal fill it in; tests fill it with fakes.

#include <functional>
#include <string>

#include "core/front_end.h"
#include "core/save_folder.h"
#include "core/song_list.h"
#include "core/system_services.h"
#include "text/text_types.h"

namespace zevo {

// Hosts of the music service, each a host or host:port.
struct ServiceHosts {
    Text player = "player.kuwo.cn";
    Text convert = "antiserver.kuwo.cn";
};

struct AppContext {
    SystemServices& system;
    Messages& messages;
    SongList& songs;
    SaveFolder& saveFolder;
    ServiceHosts hosts;
    // Whether 单选框1 (standard quality) is checked; callable from any thread.
    std::function<bool()> standardQuality;
    // The keyword in 编辑框_搜索 as UTF-8, every character as typed (GBK need not hold
    // it); GUI thread.
    std::function<std::string()> searchKeyword;
    // Whether finished downloads get title, artist, album and cover tags; read from the
    // settings file at start like the hosts.
    bool writeTags = true;
};

} // namespace zevo
