// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The one way from any thread to the GUI thread.

#include <functional>

class QObject;

namespace zevo {

// True on the thread of the application object (false when there is none).
bool OnGuiThread();
// Runs `work` on the GUI thread: at once when already there, else queued without waiting.
// Does nothing when there is no application object.
void PostToGuiThread(std::function<void()> work);
// As above, for `receiver`, an object of the GUI thread: queued work is dropped once
// `receiver` is gone. The caller keeps `receiver` alive while it posts (its owner joins
// the job that posts before it goes).
void PostToGuiThread(QObject* receiver, std::function<void()> work);
// Queues `work` for the GUI thread's loop, also when called there: for work that must not
// run inside its caller. Does nothing when there is no application object.
void QueueOnGuiThread(std::function<void()> work);
// Runs `work` on the GUI thread and returns when it is done. Does nothing when there is no
// application object.
void RunOnGuiThread(const std::function<void()>& work);

} // namespace zevo
