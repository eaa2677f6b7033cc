#include "player/position_slider.h"

#include <algorithm>

namespace zevo {
namespace {

int Limit(int value)
{
    return std::clamp(value, 0, PositionSlider::kLimit);
}

} // namespace

PositionSlider::PositionSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::NoTicks);
    connect(this, &QAbstractSlider::valueChanged, this, &PositionSlider::TakeUserValue);
    ShowThumb();
}

void PositionSlider::SetPosition(int position)
{
    m_position = Limit(position);
    ShowThumb();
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
    emit positionMovedByUser();
}

} // namespace zevo
