/*
 * Checks that each control draws a focus ring only when the keyboard brings the focus. The test
 * compares grabbed images of the control: with no focus, after focus from a click, after Tab from
 * the field above it, and after Backtab away from it. The control is rebuilt for each parameter by
 * its make function.
 */
#include "env/DetectedCommand.h"
#include "ui/components/StyledButton.h"
#include "ui/components/SwitchCheckBox.h"
#include "ui/form/DetectedCommandRow.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// make returns a new control with no parent; SetUp adds it to the layout, which gives it the
// window as its parent.
struct ControlCase
{
    const char* name;
    std::function<QWidget*()> make;
};

// A window with a field and the control after it, so that Tab from the field reaches the control
// as the keyboard does.
class FocusRing : public testing::TestWithParam<ControlCase>
{
protected:
    void SetUp() override
    {
        // The field is added before the control, so Tab from the field moves to the control.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        control = GetParam().make();
        layout->addWidget(control);
        window.show();
        // Focus and key handling need an active window, so the test waits until the window is
        // active before going on.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A ring is detected only as a pixel difference between the grabbed image and the unfocused
    // one.
    [[nodiscard]] QImage look() const { return control->grab().toImage(); }

    QWidget window;
    // Created with new because the layout hands it to the window, which deletes it.
    QLineEdit* field = new QLineEdit;
    QWidget* control = nullptr;
};

TEST_P(FocusRing, ShowsOnceTheKeyboardBringsTheFocus)
{
    // The baseline image, taken before the control has ever had focus.
    const QImage unfocused = look();
    // Focus that came with a click, as the pointer gives it: no ring.
    control->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(control->hasFocus());
    EXPECT_TRUE(look() == unfocused) << "a ring after a click";

    field->setFocus(Qt::MouseFocusReason);
    // Tab gives the control keyboard focus, which is the one case where a ring must appear.
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(control->hasFocus());
    EXPECT_TRUE(look() != unfocused) << "no ring after Tab";

    // Once the focus leaves, the ring goes.
    QTest::keyClick(control, Qt::Key_Backtab);
    ASSERT_TRUE(field->hasFocus());
    // The control's own image is compared again, now that the field holds the focus.
    EXPECT_TRUE(look() == unfocused) << "the ring stayed";
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FocusRing,
    testing::Values(ControlCase{"StyledButton",
                                [] {
                                    auto* button = new StyledButton(ButtonStyle::solidAction(
                                        PaletteRole::accentDeep, PaletteRole::onAccentDeep));
                                    button->setText(QStringLiteral("Salva"));
                                    return button;
                                }},
                    ControlCase{"Switch",
                                [] {
                                    return new SwitchCheckBox(QStringLiteral("Segui"),
                                                              SwitchCheckBox::Form::compact);
                                }},
                    ControlCase{"DetectedCommand",
                                [] {
                                    DetectedCommand command;
                                    command.command = QStringLiteral("npm run dev");
                                    command.source = QStringLiteral("package.json");
                                    return new DetectedCommandRow(command);
                                }},
                    // A control the style draws, whose focus rectangle the style asks for.
                    ControlCase{"ToolButton",
                                [] {
                                    auto* button = new QToolButton;
                                    button->setText(QStringLiteral("Chiudi"));
                                    // StrongFocus lets the tool button take focus both from the
                                    // click and from Tab in this test.
                                    button->setAutoRaise(true);
                                    button->setFocusPolicy(Qt::StrongFocus);
                                    return button;
                                }}),
    [](const testing::TestParamInfo<ControlCase>& param) { return std::string(param.param.name); });

} // namespace
