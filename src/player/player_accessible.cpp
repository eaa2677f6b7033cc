// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "player/player_accessible.h"

#include <QAccessibleWidget>

#include "player/announcer.h"
#include "player/picture_box.h"
#include "player/play_time.h"
#include "player/position_slider.h"
#include "qt_text/qt_text.h"

namespace zevo {
namespace {

// The slider read as a place in the song: "1:5", as the time label writes it.
class PositionSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit PositionSliderAccessible(PositionSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The value as text where the platform reads one; the desktop's accessibility bus of
    // Qt 6.4 passes on only the numbers of a value, so the time is the description too,
    // which screen readers read after name, role and number.
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value || type == QAccessible::Description)
            return ToQString(FormatPlayTime(Slider()->Position()));
        return QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return Slider()->Position(); }
    // As a move by the user: the window seeks.
    void setCurrentValue(const QVariant& value) override { Slider()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return Slider()->Maximum(); }
    QVariant minimumValue() const override { return Slider()->Minimum(); }
    QVariant minimumStepSize() const override { return Slider()->singleStep(); }

private:
    PositionSlider* Slider() const { return static_cast<PositionSlider*>(widget()); }
};

QAccessibleInterface* CreateAccessible(const QString&, QObject* object)
{
    if (auto* slider = qobject_cast<PositionSlider*>(object))
        return new PositionSliderAccessible(slider);
    if (auto* picture = qobject_cast<PictureBox*>(object))
        return new QAccessibleWidget(picture, QAccessible::Graphic);
    if (auto* announcer = qobject_cast<Announcer*>(object))
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    return nullptr;
}

} // namespace

void InstallPlayerAccessibility()
{
    static const bool installed = (QAccessible::installFactory(&CreateAccessible), true);
    Q_UNUSED(installed);
}

} // namespace zevo
