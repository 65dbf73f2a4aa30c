/*
 * Drives RowButtons on a real three-row QListView by calling hover, press, release and leave
 * directly with a row index and a Part, rather than sending mouse events. A QSignalSpy on clicked
 * records the clicks. An event filter on the viewport adds up the regions the view is asked to
 * repaint, so the tests can check both the click rules and that only rows whose look changed are
 * redrawn. Each test gets a fresh fixture, so the spy and the recorder start empty.
 */
#include "ui/components/RowButtons.h"

#include <QApplication>
#include <QListView>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The part of a row the calls name; none is a spot in the row, or off every row, that is over no
// button.
enum class Part
{
    none,
    first,
    second
};

// Collects what the viewport is asked to repaint.
class PaintRecorder : public QObject
{
public:
    // Returns false so the paint still reaches the viewport; each paint's region is only added to
    // the union kept since the last reset.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

    QRegion painted;
};

// A list on screen whose rows hold two painted buttons, as the app list and the .env table do.
class RowButtonsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        // The filter goes on after exposure; a paint still pending then is drained by the first
        // repainted() call of a test that measures paints.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.viewport()->installEventFilter(&recorder);
    }

    [[nodiscard]] QModelIndex row(int number) const { return model.index(number); }

    // What the viewport repainted once the events so far have been handled.
    [[nodiscard]] QRegion repainted()
    {
        // Cleared first so the result holds only what this turn's processEvents delivers as paint
        // events.
        recorder.painted = QRegion();
        QApplication::processEvents();
        return recorder.painted;
    }

    QStringListModel model{{QStringLiteral("web"), QStringLiteral("api"), QStringLiteral("docs")}};
    QListView view;
    // Parented to the view, which deletes it; it is declared before the spy because members are
    // initialised in order and the spy needs this pointer.
    RowButtons* buttons = new RowButtons(&view);
    QSignalSpy clicks{buttons, &RowButtons::clicked};
    PaintRecorder recorder;
};

TEST_F(RowButtonsTest, APressAndAReleaseOnTheSamePartAreOneClick)
{
    buttons->hover(row(1), Part::second);
    buttons->press(row(1), Part::second);
    EXPECT_EQ(buttons->down<Part>(row(1)), Part::second);
    EXPECT_EQ(buttons->down<Part>(row(0)), Part::none);
    // The release over the same row and part makes the click; afterwards nothing is held, and the
    // part stays hovered because the pointer has not moved.
    buttons->release(row(1), Part::second);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toModelIndex(), row(1));
    EXPECT_EQ(clicks.at(0).at(1).toInt(), int(Part::second));
    EXPECT_FALSE(buttons->isPressing());
    EXPECT_EQ(buttons->down<Part>(row(1)), Part::none);
    EXPECT_EQ(buttons->hovered<Part>(row(1)), Part::second);
}

TEST_F(RowButtonsTest, AReleaseElsewhereThanThePressIsNoClick)
{
    struct Case
    {
        const char* name;
        int releaseRow;
        Part releasePart;
    };
    // Every case presses row 1's second part and then moves away before releasing; since each
    // release leaves nothing pressed, one case does not carry state into the next.
    for (const Case& test :
         {Case{"another part", 1, Part::first}, Case{"another row", 2, Part::second},
          Case{"no part", 1, Part::none}, Case{"no row", -1, Part::none}}) {
        SCOPED_TRACE(test.name);
        buttons->press(row(1), Part::second);
        // A negative row stands for the pointer off every row, given as an invalid index.
        const QModelIndex over = test.releaseRow < 0 ? QModelIndex() : row(test.releaseRow);
        buttons->hover(over, test.releasePart);
        // Away from the part it pressed, the button looks raised again.
        EXPECT_EQ(buttons->down<Part>(row(1)), Part::none);
        buttons->release(over, test.releasePart);
        EXPECT_EQ(clicks.count(), 0);
        EXPECT_FALSE(buttons->isPressing());
    }
}

TEST_F(RowButtonsTest, APointerMovingFromRowToRowRepaintsOnlyThoseRows)
{
    const QRect first = view.visualRect(row(0));
    const QRect second = view.visualRect(row(1));
    // Discards whatever paint was already pending, so the first check counts only the hover.
    static_cast<void>(repainted());

    buttons->hover(row(0), Part::first);
    EXPECT_EQ(repainted(), QRegion(first));
    // Within the row, from one part to another.
    buttons->hover(row(0), Part::second);
    EXPECT_EQ(repainted(), QRegion(first));
    // Still over the same part: nothing to draw.
    buttons->hover(row(0), Part::second);
    EXPECT_TRUE(repainted().isEmpty());
    buttons->hover(row(1), Part::first);
    // Moving to another row redraws both rows: row 0 loses its hover and row 1 gains it.
    EXPECT_EQ(repainted(), QRegion(first) + second);
    buttons->press(row(1), Part::first);
    // Pressing changes only row 1's look, so row 0 is not painted again.
    EXPECT_EQ(repainted(), QRegion(second));
    buttons->leave();
    // Leaving changes only row 1, the row that both the pointer and the press were on.
    EXPECT_EQ(repainted(), QRegion(second));
}

TEST_F(RowButtonsTest, ARowThatGoesWhileHeldTakesItsStateWithIt)
{
    buttons->press(row(1), Part::first);
    // Removing row 1 moves docs to index 1; the held state must not pass to it, so the release
    // there, on the same part, gives no click.
    model.removeRows(1, 1);
    EXPECT_EQ(buttons->down<Part>(row(1)), Part::none);
    EXPECT_EQ(buttons->hovered<Part>(row(1)), Part::none);
    buttons->release(row(1), Part::first);
    EXPECT_EQ(clicks.count(), 0);
}

} // namespace
