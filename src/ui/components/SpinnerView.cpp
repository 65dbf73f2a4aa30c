/*
 * A fixed-size widget that repaints a spinner on a timer that runs only between show and hide.
 * Each paint takes its step from Spinner::currentStep(), not from a count kept here.
 */
#include "ui/components/SpinnerView.h"

#include "ui/style/Palette.h"
#include "ui/style/Spinner.h"

#include <QPainter>

SpinnerView::SpinnerView(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("In corso"));
    m_frames.setInterval(Spinner::frameInterval);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void SpinnerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_frames.start();
}

void SpinnerView::hideEvent(QHideEvent* event)
{
    m_frames.stop();
    QWidget::hideEvent(event);
}

void SpinnerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal side = qMin(width(), height());
    // Draws into the largest centred square, so a non-square widget still gets a round spinner.
    Spinner::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                   Palette::secondaryText(palette()), Spinner::currentStep());
}
