// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/position_slider.h"

#include <algorithm>

#include <QAccessible>

namespace zevo {
namespace {

int Limit(int value)
{
    return std::clamp(value, 0, PositionSlider::kLimit);
}

} // namespace

PositionSlider::PositionSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::NoTicks);
    connect(this, &QAbstractSlider::valueChanged, this, &PositionSlider::TakeUserValue);
    ShowThumb();
}

void PositionSlider::SetPosition(int position)
{
    const int before = m_position;
    m_position = Limit(position);
    ShowThumb();
    if (m_position != before)
        AnnouncePlace();
}

void PositionSlider::SetMaximum(int maximum)
{
    m_maximum = Limit(maximum);
    ShowThumb();
}

void PositionSlider::SetMinimum(int minimum)
{
    m_minimum = Limit(minimum);
    ShowThumb();
}

// The widget's own range never drops below the minimum, and its value is the position
// limited to that range; changes made here are the program's, not the user's.
void PositionSlider::ShowThumb()
{
    const bool wasWriting = m_writing;
    m_writing = true;
    setRange(m_minimum, std::max(m_minimum, m_maximum));
    setValue(std::clamp(m_position, minimum(), maximum()));
    m_writing = wasWriting;
}

void PositionSlider::TakeUserValue(int value)
{
    if (m_writing)
        return;
    m_position = value;
    AnnouncePlace();
    emit positionMovedByUser();
}

// Screen readers read the place as the slider's description (see player_accessible.cpp).
void PositionSlider::AnnouncePlace()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace zevo
