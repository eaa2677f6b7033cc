// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/window_accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace zevo {
namespace {

// Qt asks the factories for each class of an object, the most derived first, so a widget
// whose own class (a menu, a message box) has an accessible never gets this far.
QAccessibleInterface* CreateWindowAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("QWidget") || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow() || widget->windowType() != Qt::Window)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void InstallWindowAccessibility()
{
    static const bool installed = (QAccessible::installFactory(&CreateWindowAccessible), true);
    Q_UNUSED(installed);
}

} // namespace zevo
