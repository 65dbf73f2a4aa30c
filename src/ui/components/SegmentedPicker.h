#pragma once

#include <QWidget>

class QButtonGroup;
class QToolButton;

// A choice among a few options as a row of joined toggle buttons, one of them always on.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    // `title` names the picker for assistive technology; it is not shown.
    SegmentedPicker(const QString& title, const QStringList& segments, QWidget* parent = nullptr);

    [[nodiscard]] int current() const;
    void setCurrent(int index);
    [[nodiscard]] QToolButton* segment(int index) const;
    void setSegmentVisible(int index, bool visible);

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QButtonGroup* m_group;
    QList<QToolButton*> m_segments;
};
