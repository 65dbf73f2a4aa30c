#pragma once

#include "env/DetectedCommand.h"

#include <QAbstractButton>

// One command the detector found, as a flat button: its reliability icon, the command (cut in the
// middle when long), where it came from, a check when it is the form's command, and its note on a
// second line. Clicking it makes it the form's command.
class DetectedCommandRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int iconWidth = 16;
    static constexpr int noteIndent = 24;
    static constexpr int verticalPadding = 3;
    static constexpr int horizontalPadding = 6;
    static constexpr qreal cornerRadius = 6;

    explicit DetectedCommandRow(DetectedCommand command, QWidget* parent = nullptr);

    [[nodiscard]] const DetectedCommand& command() const { return m_command; }
    // Whether the form's command is this one: the row is highlighted and checked.
    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] int lineHeight() const;

    DetectedCommand m_command;
    bool m_selected = false;
};
