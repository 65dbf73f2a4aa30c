#pragma once

#include "core/AppProcess.h"

#include <QWidget>

class QPainter;

// A filled circle in the colour of an app's status; its tooltip and accessible name are the
// status text.
class StatusDot : public QWidget
{
    Q_OBJECT

public:
    explicit StatusDot(int size = 7, QWidget* parent = nullptr);

    [[nodiscard]] AppProcess::Status status() const { return m_status; }
    void setStatus(AppProcess::Status status);

    [[nodiscard]] QSize sizeHint() const override;

    static void paint(QPainter& painter, const QRectF& rect, AppProcess::Status status,
                      const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    int m_size;
    AppProcess::Status m_status;
};
