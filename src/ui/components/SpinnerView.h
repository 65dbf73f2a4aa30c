#pragma once

#include <QTimer>
#include <QWidget>

// The small indeterminate progress indicator as a view. It repaints only while it is visible,
// so that a hidden one costs nothing.
class SpinnerView : public QWidget
{
    Q_OBJECT

public:
    explicit SpinnerView(int size = 16, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {m_size, m_size}; }
    [[nodiscard]] bool isTurning() const { return m_frames.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    QTimer m_frames;
};
