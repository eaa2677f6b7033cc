// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "player/position_slider.h"

namespace zevo {
namespace {

// The slider as the preview window's form sets it up.
class PositionSliderTest : public ::testing::Test {
protected:
    PositionSliderTest()
    {
        // The 264 pixel width puts x = 250 of the groove test near the right end. Minimum 1,
        // maximum 10 and page step 5 are the start the rows below build on.
        slider.setGeometry(0, 0, 264, 24);
        slider.SetMinimum(1);
        slider.SetMaximum(10);
        slider.SetPosition(1);
        slider.setPageStep(5);
        slider.setSingleStep(1);
    }

    PositionSlider slider;
    // Counts every positionMovedByUser emission. Program writes must leave it at 0, and only key,
    // drag or click input may add to it.
    QSignalSpy moves{&slider, &PositionSlider::positionMovedByUser};
};

TEST_F(PositionSliderTest, ProgramWritesRaiseNoEvent)
{
    slider.SetMaximum(185);
    slider.SetPosition(100);
    slider.SetMaximum(50); // pulls the thumb back to 50
    slider.SetMinimum(0);
    slider.SetMinimum(1);
    slider.SetPosition(0);
    slider.SetMaximum(0); // below the minimum
    slider.SetPosition(7);
    EXPECT_EQ(moves.count(), 0);
    // Even after the maximum was set below the minimum, the last written place reads back
    // unchanged.
    EXPECT_EQ(slider.Position(), 7);
}

TEST_F(PositionSliderTest, ReadingGivesTheValueWrittenWhileTheThumbStaysInRange)
{
    // Each row gives the maximum set, the place written, what Position() then returns and where
    // the QSlider thumb, value(), is drawn.
    const struct {
        int maximum;
        int written;
        int read;
        int thumb;
    } rows[] = {
        {10, 0, 0, 1}, // 0 is drawn at the minimum of 1
        {10, 5, 5, 5},
        {10, 50, 50, 10}, // beyond the maximum: drawn at the right end
        {185, 184, 184, 184},
        {0, 3, 3, 1}, // a maximum below the minimum
        {40000, 40000, 32767, 32767}, // both kept within 0 to 32767
        {10, -5, 0, 1},
        {-1, 4, 4, 1},
    };
    for (const auto& row : rows) {
        slider.SetMaximum(row.maximum);
        slider.SetPosition(row.written);
        EXPECT_EQ(slider.Position(), row.read) << row.written;
        EXPECT_EQ(slider.value(), row.thumb) << row.written;
        EXPECT_EQ(slider.Minimum(), 1);
        EXPECT_EQ(slider.minimum(), 1);
        // Writes never disturb the minimum of 1, and the maximum reads back clamped to 0..32767:
        // -1 gives 0 and 40000 gives 32767.
        EXPECT_EQ(slider.Maximum(), std::clamp(row.maximum, 0, 32767));
    }
    EXPECT_EQ(moves.count(), 0);
}

TEST_F(PositionSliderTest, EveryUserKeyMoveRaisesTheEvent)
{
    const struct {
        Qt::Key key;
        int expected;
    } rows[] = {
        {Qt::Key_Right, 21},    {Qt::Key_Left, 19}, {Qt::Key_PageUp, 25},
        {Qt::Key_PageDown, 15}, {Qt::Key_End, 185}, {Qt::Key_Home, 1},
    };
    // Maximum 185 leaves room around 20 for every key. Single step 1 gives 21 and 19, page step 5
    // gives 25 and 15, and End and Home go to 185 and the minimum 1.
    slider.SetMaximum(185);
    for (const auto& row : rows) {
        slider.SetPosition(20);
        // Clearing after the program write means the one event counted is the key's own.
        moves.clear();
        QTest::keyClick(&slider, row.key);
        EXPECT_EQ(moves.count(), 1) << row.key;
        EXPECT_EQ(slider.Position(), row.expected) << row.key;
    }
}

TEST_F(PositionSliderTest, EveryStepOfADragRaisesTheEvent)
{
    slider.SetMaximum(185);
    slider.SetPosition(0);
    slider.setSliderDown(true); // what a press on the thumb does
    for (int position : {30, 31, 60, 59})
        slider.setSliderPosition(position);
    slider.setSliderDown(false);
    EXPECT_EQ(moves.count(), 4);
    EXPECT_EQ(slider.Position(), 59);
}

TEST_F(PositionSliderTest, ClickOnTheGrooveRaisesTheEvent)
{
    slider.SetMaximum(185);
    slider.SetPosition(0);
    // The click lands far to the right of the thumb, which sits at the minimum. The test only asks
    // for at least one event and a place past 1.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(250, 12));
    EXPECT_GE(moves.count(), 1);
    EXPECT_GT(slider.Position(), 1);
    // After user input, the place read and the drawn thumb agree.
    EXPECT_EQ(slider.Position(), slider.value());
}

} // namespace
} // namespace zevo
