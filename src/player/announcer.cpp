// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/announcer.h"

#include <QAccessible>

#include "player/player_accessible.h"

namespace zevo {

Announcer::Announcer(QWidget* window) : QWidget(window)
{
    InstallPlayerAccessibility();
    setObjectName(QStringLiteral("announcer"));
    // Named before its first message too, as every part of a window is.
    setAccessibleName(QStringLiteral("提示"));
    // One transparent pixel in the corner: it has to be shown to be heard.
    setGeometry(0, 0, 1, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void Announcer::Say(const QString& message)
{
    if (message.isEmpty())
        return;
    m_message = message;
    setAccessibleName(message);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (QAccessible::isActive()) {
        QAccessibleAnnouncementEvent event(parentWidget() ? parentWidget() : this, message);
        QAccessible::updateAccessibility(&event);
    }
#else
    // Showing sends the notification's "showing" state, which is what is spoken; a hidden
    // notification never is.
    hide();
    show();
#endif
}

} // namespace zevo
