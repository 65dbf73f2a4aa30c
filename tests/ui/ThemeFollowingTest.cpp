#include "ui/style/TextLook.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/WindowPalettes.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The desktop's font for the length of a test.
class DesktopFont
{
public:
    explicit DesktopFont(qreal pointSize)
    {
        QFont font = m_saved;
        font.setPointSizeF(pointSize);
        QApplication::setFont(font);
        // The windows hear of it through a posted event.
        QApplication::processEvents();
    }
    ~DesktopFont()
    {
        QApplication::setFont(m_saved);
        QApplication::processEvents();
    }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

private:
    QFont m_saved = QApplication::font();
};

TEST(ThemeFollowingTest, AFollowedTextTakesTheAppearanceAndTheDesktopsFontAsTheyChange)
{
    QWidget window;
    window.setPalette(WindowPalettes::light());
    auto* caption = new QLabel(QStringLiteral("6 app"), &window);
    const TextLook look{.style = TextStyle::caption, .color = TextShade::secondary};
    look.follow(caption);
    EXPECT_EQ(caption->font(), look.font());
    EXPECT_EQ(caption->palette().color(QPalette::WindowText),
              Palette::secondaryText(WindowPalettes::light()));

    window.setPalette(WindowPalettes::dark());
    EXPECT_EQ(caption->palette().color(QPalette::WindowText),
              Palette::secondaryText(WindowPalettes::dark()));

    // The label has a font of its own: it hears of the desktop's only as the application's.
    const qreal before = caption->font().pointSizeF();
    const DesktopFont larger(QApplication::font().pointSizeF() * 2);
    EXPECT_EQ(caption->font(), look.font());
    EXPECT_GT(caption->font().pointSizeF(), before);
}

TEST(ThemeFollowingTest, ARestyleRunsAtOnceAndAfterEachChangeButNotForItsOwnChanges)
{
    QWidget window;
    auto* label = new QLabel(&window);
    int restyles = 0;
    ThemeFollower::follow(label, [&] {
        ++restyles;
        // What a restyle sets comes back to the widget as a change.
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, Palette::color(PaletteRole::accent, colors));
        label->setPalette(colors);
    });
    EXPECT_EQ(restyles, 1);
    window.setPalette(WindowPalettes::dark());
    EXPECT_EQ(restyles, 2);
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
              Palette::color(PaletteRole::accent, true));
    // A text that did not change its look asks for nothing.
    label->setText(QStringLiteral("altro"));
    EXPECT_EQ(restyles, 2);
}

} // namespace
