/*
 * Shows one app in the tray panel. The status dot and the open button follow the app's process
 * status and its address: refresh() runs at construction, on every status change, and on address
 * changes for this app only. A click on the name asks the router to show the app and emits
 * shownInMainWindow, which the panel passes on to close itself. The name's colour is set again
 * whenever the theme changes.
 */
#include "ui/tray/TrayPanelRow.h"

#include "core/ProcessManager.h"
#include "core/WindowRouter.h"
#include "env/AppAddresses.h"
#include "ui/components/OpenInBrowserButton.h"
#include "ui/components/RunToggleButton.h"
#include "ui/components/StatusDot.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <utility>

TrayPanelRow::TrayPanelRow(const UIContext& context, AppEntry entry, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_entry(std::move(entry))
    , m_dot(new StatusDot(7))
    , m_name(new QPushButton)
    , m_open(new OpenInBrowserButton(&context.browsers, true))
    , m_toggle(new RunToggleButton(&context.processManager, context.portGuard))
{
    setObjectName(QStringLiteral("trayRow"));
    setProperty("appID", m_entry.id);
    setAccessibleName(m_entry.name);
    m_name->setObjectName(QStringLiteral("trayRowName"));
    m_name->setText(m_entry.name);
    m_name->setFlat(true);
    m_name->setToolTip(QStringLiteral("Mostra nella finestra principale"));
    // An ignored horizontal hint lets a long name shrink rather than widen the fixed-width panel.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_open->setObjectName(QStringLiteral("trayRowOpen"));
    // The button stays hidden until refresh() finds an address.
    m_open->setVisible(false);
    m_toggle->setObjectName(QStringLiteral("trayRowToggle"));
    m_toggle->setEntry(m_entry);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_dot);
    row->addWidget(m_name, 1);
    row->addWidget(m_open);
    row->addWidget(m_toggle);

    connect(m_name, &QPushButton::clicked, this, [this] {
        m_context.router.show(m_entry.id);
        Q_EMIT shownInMainWindow();
    });
    // The process may be missing. The guard then reads as null, and refresh() falls back to a
    // default Status.
    m_process = context.processManager.process(m_entry.id);
    connect(m_process, &AppProcess::statusChanged, this, &TrayPanelRow::refresh);
    connect(&context.addresses, &AppAddresses::addressChanged, this, [this](const QString& appID) {
        // The signal fires for every app, so it is filtered to this row's id.
        if (appID == m_entry.id)
            refresh();
    });
    // Changing the theme reapplies the style sheet, whose colour is fixed when it is set.
    ThemeFollower::follow(this, [this] { restyleName(); });
    refresh();
}

std::optional<URLResolution> TrayPanelRow::resolution() const
{
    return m_context.addresses.address(m_entry.id);
}

QList<QWidget*> TrayPanelRow::controls() const
{
    return {m_name, m_open, m_toggle};
}

void TrayPanelRow::restyleName()
{
    // Left-aligned like a label; the colour is given outright, as a style sheet would not follow
    // a change of appearance by itself.
    m_name->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 2px 4px; "
                                         "border: none; color: %1; }")
                              .arg(palette().color(QPalette::WindowText).name()));
}

// Showing or hiding the open button changes the row's height, which the rows list notices on its
// next layout request. The button is told whether the app is running only while an address exists.
void TrayPanelRow::refresh()
{
    const AppProcess::Status status = m_process ? m_process->status() : AppProcess::Status();
    m_dot->setStatus(status);
    const std::optional<URLResolution> resolution = this->resolution();
    m_open->setVisible(resolution.has_value());
    if (resolution)
        m_open->setInputs({m_entry, *resolution, status.kind == AppProcess::Status::Kind::running});
}
