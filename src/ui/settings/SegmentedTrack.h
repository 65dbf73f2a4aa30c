#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// One choice among a few, as a row of segments on a shared track; the chosen segment stands out
// on a raised tile.
class SegmentedTrack : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedTrack(const QStringList& labels, QWidget* parent = nullptr);

    [[nodiscard]] int currentIndex() const;
    // Chooses without telling activated.
    void setCurrentIndex(int index);
    [[nodiscard]] QAbstractButton* button(int index) const;

Q_SIGNALS:
    // The user chose the segment.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QButtonGroup* m_group;
};
