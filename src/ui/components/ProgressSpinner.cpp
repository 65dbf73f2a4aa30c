/*
 * A fixed-size widget that, while shown, repaints at Spinner's frame interval, drawing the shared
 * spinner at its current step in the secondary text colour.
 */
#include "ui/components/ProgressSpinner.h"

#include "ui/style/Palette.h"
#include "ui/style/Spinner.h"

#include <QPainter>

ProgressSpinner::ProgressSpinner(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("In corso"));
    m_timer.setInterval(Spinner::frameInterval);
    // qOverload picks the argument-less update; the timer only triggers repaints, and the step
    // comes from Spinner::currentStep.
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Spinner::paint(painter, QRectF(rect()), Palette::secondaryText(palette()),
                   Spinner::currentStep());
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer follows show and hide, so a hidden spinner does not tick.
    m_timer.start();
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
