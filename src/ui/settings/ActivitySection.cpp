/*
 * Builds the activity part of the settings page: an empty-state caption, a row with a client
 * filter and a clear button, and a list drawn by ActivityRowDelegate over an ActivityLogModel of
 * the log. followLog runs once at construction and again on each entriesChanged. It switches
 * between the caption and the list, and rebuilds the filter's choices when the set of clients
 * changes. Choosing a filter goes straight to the model, while clearing goes to the log, whose
 * change then comes back through followLog.
 */
#include "ui/settings/ActivitySection.h"

#include "agents/MCPActivityLog.h"
#include "ui/components/CaptionLabel.h"
#include "ui/components/StyledButton.h"
#include "ui/settings/ActivityLogModel.h"
#include "ui/settings/ActivityRowDelegate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSignalBlocker>

ActivitySection::ActivitySection(MCPActivityLog* log, QWidget* parent)
    : SettingsSection(QStringLiteral("Registro attività"), parent)
    , m_log(log)
    , m_model(new ActivityLogModel(log, this))
    , m_empty(new CaptionLabel(QStringLiteral("Nessuna operazione finora."), this))
    , m_controls(new QWidget(this))
    , m_filter(new QComboBox(m_controls))
    , m_list(new QListView(this))
{
    setObjectName(QStringLiteral("activitySection"));
    m_empty->setObjectName(QStringLiteral("activityEmpty"));
    m_empty->setTextStyle(TextStyle::body);
    addWidget(m_empty);

    m_controls->setObjectName(QStringLiteral("activityControls"));
    auto* controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    auto* filterLabel = new QLabel(QStringLiteral("Client"), m_controls);
    filterLabel->setBuddy(m_filter);
    m_filter->setObjectName(QStringLiteral("activityFilter"));
    m_filter->setAccessibleName(QStringLiteral("Client"));
    m_filter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* clear = new StyledButton(ButtonStyle::glassTinted(PaletteRole::stop, ControlSize::small),
                                   m_controls);
    clear->setObjectName(QStringLiteral("activityClearButton"));
    clear->setText(QStringLiteral("Svuota"));
    clear->setSymbol(Symbol::trash);
    controls->addWidget(filterLabel);
    controls->addWidget(m_filter);
    controls->addStretch();
    controls->addWidget(clear);
    addWidget(m_controls);

    m_list->setObjectName(QStringLiteral("activityList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ActivityRowDelegate(m_list));
    m_list->setFixedHeight(listHeight);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows wrap their messages to the width, so a new width lays them out again.
    m_list->setResizeMode(QListView::Adjust);
    // Rows differ in height with their messages, so the view asks each one for its own sizeHint.
    m_list->setUniformItemSizes(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    addWidget(m_list);

    connect(m_filter, &QComboBox::activated, this,
            [this](int index) { m_model->setClientFilter(m_filter->itemData(index).toString()); });
    connect(clear, &QAbstractButton::clicked, this, [this] {
        // The log is held through a QPointer, so it is checked in case it has been destroyed.
        if (m_log)
            m_log->clear();
    });
    connect(m_log, &MCPActivityLog::entriesChanged, this, &ActivitySection::followLog);
    followLog();
}

void ActivitySection::followLog()
{
    // A missing log counts as empty and shows only the caption.
    const bool empty = !m_log || m_log->entries().isEmpty();
    m_empty->setVisible(empty);
    m_controls->setVisible(!empty);
    m_list->setVisible(!empty);
    const QStringList clients = m_log ? m_log->clients() : QStringList();
    // When the clients are unchanged, the combo box is left alone, so a new entry from a known
    // client does not rebuild it.
    if (clients == m_clients)
        return;
    m_clients = clients;
    // A filter naming a client that is no longer in the log is dropped before the items are
    // rebuilt.
    if (!m_clients.contains(m_model->clientFilter()))
        m_model->setClientFilter(QString());
    // The combo box's signals are held back while it is cleared and refilled.
    const QSignalBlocker quiet(m_filter);
    m_filter->clear();
    m_filter->addItem(QStringLiteral("Tutti"), QString());
    for (const QString& client : m_clients)
        m_filter->addItem(client, client);
    // findData gives -1 when the filter is not among the items; qMax turns that into 0, the first
    // item.
    m_filter->setCurrentIndex(qMax(0, m_filter->findData(m_model->clientFilter())));
}
