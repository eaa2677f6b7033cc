// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a screen reader finds in PreviewWindow beyond Qt's own: the picture box as a
// picture, the position slider's value as the time the window shows, and an Announcer as
// a notification.

namespace zevo {

// Once per program; PreviewWindow and Announcer call it.
void InstallPlayerAccessibility();

} // namespace zevo
