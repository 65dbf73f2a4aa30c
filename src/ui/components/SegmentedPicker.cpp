#include "ui/components/SegmentedPicker.h"

#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

SegmentedPicker::SegmentedPicker(const QString& title, const QStringList& segments, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setAccessibleName(title);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < segments.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setText(segments.at(i));
        button->setAccessibleName(segments.at(i));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_group->addButton(button, i);
        m_segments.append(button);
        layout->addWidget(button);
    }
    m_group->setExclusive(true);
    if (!m_segments.isEmpty())
        m_segments.constFirst()->setChecked(true);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT currentChanged(id);
    });
    restyle();
}

int SegmentedPicker::current() const
{
    return m_group->checkedId();
}

void SegmentedPicker::setCurrent(int index)
{
    if (QAbstractButton* button = m_group->button(index))
        button->setChecked(true);
}

QToolButton* SegmentedPicker::segment(int index) const
{
    return m_segments.value(index);
}

void SegmentedPicker::setSegmentVisible(int index, bool visible)
{
    if (QToolButton* button = segment(index))
        button->setVisible(visible);
}

void SegmentedPicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void SegmentedPicker::restyle()
{
    // Joined capsules: only the outer ends are rounded; the chosen one carries the accent wash.
    const QPalette& colors = palette();
    const QString border =
        Palette::withAlpha(colors.color(QPalette::WindowText), 0.18).name(QColor::HexArgb);
    const QString chosen =
        Palette::withAlpha(Palette::color(PaletteRole::accent, colors), 0.18).name(QColor::HexArgb);
    const QString text = colors.color(QPalette::WindowText).name(QColor::HexArgb);
    for (int i = 0; i < m_segments.size(); ++i) {
        const bool first = i == 0;
        const bool last = i == m_segments.size() - 1;
        m_segments.at(i)->setFont(TextStyles::font(TextStyle::callout, QFont::Medium));
        m_segments.at(i)->setStyleSheet(
            QStringLiteral("QToolButton { padding: 3px 14px; color: %1; border: 1px solid %2;"
                           " background: transparent; border-top-left-radius: %3px;"
                           " border-bottom-left-radius: %3px; border-top-right-radius: %4px;"
                           " border-bottom-right-radius: %4px; %5 }"
                           " QToolButton:checked { background: %6; }")
                .arg(text, border, QString::number(first ? 6 : 0), QString::number(last ? 6 : 0),
                     last ? QString() : QStringLiteral("border-right: none;"), chosen));
    }
}
