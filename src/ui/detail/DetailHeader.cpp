/*
 * Builds the detail pane's header: a monogram beside a column that holds the app's name above a
 * row with its status badge and id. setEntry and setStatus refresh these from the entry and the
 * process status. setPortWarning and setReadiness insert widgets the caller made into that row,
 * just after the badge. Only the port warning is remembered, so a later call can replace it.
 */
#include "ui/detail/DetailHeader.h"

#include "ui/components/AppMonogram.h"
#include "ui/components/StatusBadge.h"
#include "ui/style/TextLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DetailHeader::DetailHeader(QWidget* parent)
    : QWidget(parent)
    , m_monogram(new AppMonogram(monogramSize, this))
    , m_name(new QLabel(this))
    , m_badge(new StatusBadge(this))
    , m_id(new QLabel(this))
    , m_statusRow(new QHBoxLayout)
{
    setObjectName(QStringLiteral("detailHeader"));
    m_name->setObjectName(QStringLiteral("detailName"));
    // Plain text keeps an app name that looks like markup from being read as rich text.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_name->setWordWrap(true);
    m_badge->setObjectName(QStringLiteral("detailStatus"));
    m_id->setObjectName(QStringLiteral("detailID"));
    m_id->setTextFormat(Qt::PlainText);
    m_id->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_statusRow->setContentsMargins(0, 0, 0, 0);
    m_statusRow->setSpacing(8);
    m_statusRow->addWidget(m_badge);
    m_statusRow->addWidget(m_id);
    m_statusRow->addStretch();

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_name);
    column->addLayout(m_statusRow);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Centred vertically, the monogram stays level with the column when a long name wraps onto
    // more lines.
    layout->addWidget(m_monogram, 0, Qt::AlignVCenter);
    layout->addLayout(column, 1);
    TextLook{.style = TextStyle::largeTitle, .weight = QFont::DemiBold}.follow(m_name);
    TextLook{.style = TextStyle::caption, .color = TextShade::tertiary}.follow(m_id);
}

void DetailHeader::setEntry(const AppEntry& entry)
{
    m_monogram->setApp(entry.id, entry.name);
    m_name->setText(entry.name);
    m_id->setText(entry.id);
}

void DetailHeader::setStatus(AppProcess::Status status)
{
    m_badge->setStatus(status);
}

void DetailHeader::setPortWarning(QWidget* warning)
{
    // Deleting the old warning also takes it out of the row. Deleting a null pointer does nothing,
    // so the first call only stores the new one.
    delete m_portWarning;
    m_portWarning = warning;
    if (warning)
        m_statusRow->insertWidget(m_statusRow->indexOf(m_badge) + 1, warning);
}

void DetailHeader::setReadiness(QWidget* readiness)
{
    // This goes after the badge too, so whichever of readiness and port warning is inserted later
    // ends up nearer the badge.
    m_statusRow->insertWidget(m_statusRow->indexOf(m_badge) + 1, readiness);
}
