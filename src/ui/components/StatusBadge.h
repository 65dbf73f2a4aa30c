#pragma once

#include "core/AppProcess.h"

#include <QWidget>

// The status of an app as a small capsule: a status dot and the status text, on glass washed
// with the status colour.
class StatusBadge : public QWidget
{
    Q_OBJECT

public:
    explicit StatusBadge(QWidget* parent = nullptr);

    [[nodiscard]] AppProcess::Status status() const { return m_status; }
    void setStatus(AppProcess::Status status);
    [[nodiscard]] QString text() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    AppProcess::Status m_status;
};
