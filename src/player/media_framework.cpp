// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/media_framework.h"

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

#include <QtGlobal>

namespace zevo {
namespace {

// Which backend Qt Multimedia picks: the one QT_MEDIA_BACKEND names, else GStreamer up to
// Qt 6.4 and FFmpeg from Qt 6.5 on.
bool BackendIsGstreamer()
{
    const char* chosen = std::getenv("QT_MEDIA_BACKEND");
    if (chosen && *chosen)
        return std::strcmp(chosen, "gstreamer") == 0;
    return QT_VERSION < QT_VERSION_CHECK(6, 5, 0);
}

} // namespace

void PrepareMediaFramework()
{
    if (!BackendIsGstreamer())
        return;
    // The library Qt's GStreamer backend links; taken by name, as that backend loads it, so
    // the program needs no GStreamer headers. gst_init_check is thread-safe and idempotent.
    void* library = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return;
    using InitCheck = int (*)(int*, char***, void**);
    if (auto init = reinterpret_cast<InitCheck>(::dlsym(library, "gst_init_check")))
        init(nullptr, nullptr, nullptr);
    // Kept loaded: the backend uses the same library for the rest of the run.
}

} // namespace zevo
