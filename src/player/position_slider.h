// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The preview's position slider. Maximum and position are kept within 0 to 32767. The
// position read back is the value last written by the program or last reached by the
// user, even where the thumb cannot show it (0 is drawn at the minimum of 1).
// positionMovedByUser comes for every move the user makes (drag, click, keys, wheel) and
// never for a write by the program.

#include <QSlider>

namespace zevo {

class PositionSlider : public QSlider {
    Q_OBJECT

public:
    static constexpr int kLimit = 32767;

    explicit PositionSlider(QWidget* parent = nullptr);

    int Position() const { return m_position; }
    void SetPosition(int position);
    int Maximum() const { return m_maximum; }
    void SetMaximum(int maximum);
    int Minimum() const { return m_minimum; }
    void SetMinimum(int minimum);

signals:
    void positionMovedByUser();

private:
    void ShowThumb();
    void AnnouncePlace();
    void TakeUserValue(int value);

    int m_minimum = 0;
    int m_maximum = 0;
    int m_position = 0;
    bool m_writing = false;
};

} // namespace zevo
