// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The media framework's own start-up, done ahead of the first player. GStreamer (behind Qt
// Multimedia on Debian 12) builds its plugin registry at its first initialisation: on a fresh
// cache folder it loads every plugin, which takes seconds. Qt does that in the first
// QMediaPlayer's construction, on the GUI thread; done on a worker first, Qt finds it done.

namespace zevo {

// Initialises the framework that Qt Multimedia will use, where it has a costly start-up of
// its own (GStreamer); does nothing otherwise, or when that fails (the first player then
// reports it). Any thread; once is enough, later calls return at once.
void PrepareMediaFramework();

} // namespace zevo
