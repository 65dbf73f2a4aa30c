/*
 * Checks SegmentedPicker, a set of checkable segments with one current index, shown as a real
 * active window. The chosen signal, spied from construction, must fire for each way a user can
 * choose (mouse, a screen reader's toggle, the arrow keys) but not for setCurrent or for choosing
 * the current segment again. Segments are reached as buttons through segment() and as check boxes
 * in the accessibility tree, found by name.
 */
#include "AccessibleTree.h"

#include "ui/components/SegmentedPicker.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A picker on screen, as the settings window shows the appearance.
class SegmentedPickerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        picker.show();
        // Made active so that focus and key clicks reach the segments.
        QApplication::setActiveWindow(&picker);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    }

    [[nodiscard]] QAccessibleInterface* accessibleSegment(const QString& name)
    {
        return AccessibleTree::find(QAccessible::queryAccessibleInterface(&picker),
                                    QAccessible::CheckBox, name);
    }

    SegmentedPicker picker{
        QStringLiteral("Tema"),
        {QStringLiteral("Sistema"), QStringLiteral("Chiaro"), QStringLiteral("Scuro")}};
    QSignalSpy chosen{&picker, &SegmentedPicker::chosen};
};

TEST_F(SegmentedPickerTest, TheUsersChoiceIsToldWhateverItsMeansAndTheProgramsIsNot)
{
    EXPECT_EQ(picker.current(), 0);
    picker.setCurrent(2);
    EXPECT_EQ(picker.current(), 2);
    EXPECT_TRUE(picker.segment(2)->isChecked());
    EXPECT_EQ(chosen.count(), 0);

    QTest::mouseClick(picker.segment(1), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    // takeFirst empties the spy, so each later count of 1 counts only the newest choice.
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 1);

    // A screen reader checks the segment without a click.
    QAccessibleInterface* scuro = accessibleSegment(QStringLiteral("Scuro"));
    ASSERT_NE(scuro, nullptr);
    ASSERT_TRUE(AccessibleTree::act(scuro, QAccessibleActionInterface::toggleAction()));
    EXPECT_EQ(picker.current(), 2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 2);

    // From the keyboard: the arrows move to the next segment and choose it.
    picker.segment(2)->setFocus(Qt::TabFocusReason);
    // Left from index 2 lands on 1, and the focus moves together with the choice.
    QTest::keyClick(picker.segment(2), Qt::Key_Left);
    EXPECT_TRUE(picker.segment(1)->hasFocus());
    EXPECT_EQ(picker.current(), 1);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 1);

    // Choosing the segment already chosen tells nothing new.
    QTest::mouseClick(picker.segment(1), Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(SegmentedPickerTest, AHiddenSegmentLeavesTheTrackTheKeyboardAndTheScreenReader)
{
    // The width with all three segments shown, compared once one is hidden and again once it is
    // back.
    const int fullWidth = picker.sizeHint().width();
    picker.setSegmentVisible(1, false);
    EXPECT_FALSE(picker.segment(1)->isVisible());
    EXPECT_LT(picker.sizeHint().width(), fullWidth);
    QAccessibleInterface* chiaro = accessibleSegment(QStringLiteral("Chiaro"));
    ASSERT_NE(chiaro, nullptr);
    // The hidden segment stays in the tree but is marked invisible.
    EXPECT_TRUE(chiaro->state().invisible);

    picker.segment(0)->setFocus(Qt::TabFocusReason);
    // Right from segment 0 skips the hidden segment 1 and lands on 2.
    QTest::keyClick(picker.segment(0), Qt::Key_Right);
    EXPECT_TRUE(picker.segment(2)->hasFocus());
    EXPECT_EQ(picker.current(), 2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 2);

    picker.setSegmentVisible(1, true);
    EXPECT_TRUE(picker.segment(1)->isVisible());
    // Showing it again gives back exactly the original width.
    EXPECT_EQ(picker.sizeHint().width(), fullWidth);
}

TEST_F(SegmentedPickerTest, EverySegmentHasItsNameAndThePickerItsTitle)
{
    // The picker's accessible name is its title, the constructor's first argument.
    EXPECT_EQ(picker.accessibleName(), "Tema");
    for (const QString& name :
         {QStringLiteral("Sistema"), QStringLiteral("Chiaro"), QStringLiteral("Scuro")})
        EXPECT_NE(accessibleSegment(name), nullptr) << name.toStdString();
}

} // namespace
