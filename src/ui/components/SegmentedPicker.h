#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// One choice among a few, as a row of segments on a shared track; the chosen segment stands out on
// a raised tile. Every window's segmented choice is this one control, so that they look and answer
// alike. The segments are checkable buttons in an exclusive group: the keyboard (Tab, the arrows,
// Space) and a screen reader reach each by its name, and a segment may be hidden where its choice
// does not apply. What the program shows is told apart from what the user chooses: setCurrent()
// is silent, chosen() is the user's.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    // `title` names the picker for assistive technology; it is not shown.
    SegmentedPicker(const QString& title, const QStringList& segments, QWidget* parent = nullptr);

    [[nodiscard]] int current() const;
    // Chooses the segment without telling chosen().
    void setCurrent(int index);
    [[nodiscard]] QAbstractButton* segment(int index) const;
    // A hidden segment leaves the track, the keyboard's path and the accessibility tree.
    void setSegmentVisible(int index, bool visible);

Q_SIGNALS:
    // The user chose the segment, by any means: a click, the keyboard, or a screen reader's
    // toggle, which checks the segment without a click.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QButtonGroup* m_group;
};
