// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What Qt tells screen readers while an AccessibilityEvents lives: every event its desktop
// bridge would pass on, recorded with the name and description the object had then. One at
// a time; Qt is made to send events (a test platform has no bridge that would ask for them).
// Needs Qt6::GuiPrivate.

#include <QAccessible>
#include <QString>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <vector>

namespace zevo::test {

class AccessibilityEvents {
public:
    struct Event {
        QAccessible::Event type;
        QObject* object;
        // The child of `object` it is about, -1 for the object itself.
        int child;
        QAccessible::Role role;
        QString name;
        QString description;
    };

    AccessibilityEvents() : m_wasActive(QAccessible::isActive())
    {
        s_recorder = this;
        QAccessible::installUpdateHandler(&Record);
        SetActive(true);
    }
    ~AccessibilityEvents()
    {
        QAccessible::installUpdateHandler(nullptr);
        SetActive(m_wasActive);
        s_recorder = nullptr;
    }
    AccessibilityEvents(const AccessibilityEvents&) = delete;
    AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

    std::vector<Event> events;

    // What was announced: notifications that appeared, or Qt's announcements where it has them.
    std::vector<std::string> Announced() const
    {
        std::vector<std::string> said;
        for (const Event& event : events) {
            if ((event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification)
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
                || event.type == QAccessible::Announcement
#endif
            )
                said.push_back(event.name.toStdString());
        }
        return said;
    }

    // The events of `type`, in order.
    std::vector<Event> OfType(QAccessible::Event type) const
    {
        std::vector<Event> found;
        for (const Event& event : events)
            if (event.type == type)
                found.push_back(event);
        return found;
    }

    void Clear()
    {
        // A step's events start from nothing heard.
        events.clear();
    }

private:
    static void SetActive(bool active)
    {
        if (QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration())
            if (QPlatformAccessibility* accessibility = platform->accessibility())
                accessibility->setActive(active);
    }

    static void Record(QAccessibleEvent* event)
    {
        if (!s_recorder)
            return;
        Event recorded{event->type(), event->object(), event->child(), QAccessible::NoRole, {}, {}};
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (event->type() == QAccessible::Announcement)
            recorded.name = static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#endif
        if (QAccessibleInterface* face = event->accessibleInterface()) {
            recorded.role = face->role();
            if (recorded.name.isEmpty())
                recorded.name = face->text(QAccessible::Name);
            recorded.description = face->text(QAccessible::Description);
        }
        s_recorder->events.push_back(recorded);
    }

    bool m_wasActive;
    static inline AccessibilityEvents* s_recorder = nullptr;
};

} // namespace zevo::test
