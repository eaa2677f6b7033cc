// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/app_context.h"

namespace zevo {

// Menu "复制歌曲地址". GUI thread.
void CopySongAddress(AppContext& context, Desktop& desktop);
// Menu "定位歌曲文件". GUI thread.
void LocateSongFile(AppContext& context, Desktop& desktop);
// True when a file-manager window was opened on the folder of `path` with it selected.
bool OpenFolderAndSelect(Desktop& desktop, const FilePath& path);

} // namespace zevo
