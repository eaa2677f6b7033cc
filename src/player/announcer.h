// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Words for a screen reader to say now, about something that changed away from the focus
// (a download that ended in another row, the count of a search). Where Qt has the
// accessibility announcement event (6.8), Say() sends that. Older Qt has none, and its
// desktop bridge passes no other spoken message on; there the announcer is a notification
// of no size inside its window, shown anew with each message: screen readers (Orca) speak a
// notification that appears, by its name. Nothing of it is ever drawn.

#include <QWidget>

namespace zevo {

class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* window);

    void Say(const QString& message);
    // The last message said, for the notification's name.
    const QString& LastMessage() const { return m_message; }

private:
    QString m_message;
};

} // namespace zevo
