/*
 * Shows a section title, a "none" caption and a nested layout holding one row per detected
 * command. setDetection rebuilds all the rows each time it is called. setSelection remembers the
 * command so that rows built later start out marked too. A click on a row is passed on as
 * commandChosen with that row's command text.
 */
#include "ui/form/DetectedCommandsView.h"

#include "ui/components/CaptionLabel.h"
#include "ui/components/SectionLabel.h"
#include "ui/form/DetectedCommandRow.h"

#include <QVBoxLayout>

DetectedCommandsView::DetectedCommandsView(QWidget* parent)
    : QWidget(parent)
    , m_rowsLayout(new QVBoxLayout)
    , m_none(new CaptionLabel(QString::fromUtf8(noneText), this))
{
    setObjectName(QStringLiteral("detectedCommands"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new SectionLabel(QString::fromUtf8(title), Symbol::sparkles, this));
    m_none->setObjectName(QStringLiteral("noDetectedCommands"));
    m_none->setTextStyle(TextStyle::callout);
    layout->addWidget(m_none);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(1);
    layout->addLayout(m_rowsLayout);
}

void DetectedCommandsView::setDetection(const ProjectDetection& detection)
{
    // The old rows are deleted before the new ones are built; clearing m_rows afterwards drops the
    // now dangling pointers.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const DetectedCommand& command : detection.commands) {
        auto* row = new DetectedCommandRow(command, this);
        row->setObjectName(QStringLiteral("detectedCommand"));
        // The remembered selection marks the new rows, so setSelection and setDetection can be
        // called in either order.
        row->setSelected(command.command == m_selection);
        connect(row, &DetectedCommandRow::clicked, this,
                [this, text = command.command] { Q_EMIT commandChosen(text); });
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    // The caption shows only when the detection found no commands.
    m_none->setVisible(m_rows.isEmpty());
}

void DetectedCommandsView::setSelection(const QString& command)
{
    m_selection = command;
    // Every row whose command equals the text is marked, so duplicate commands are all checked.
    for (DetectedCommandRow* row : std::as_const(m_rows))
        row->setSelected(row->command().command == command);
}
