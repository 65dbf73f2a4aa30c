/*
 * Builds one app's submenu for the tray's context menu. Its three actions are created in the
 * initialiser list and wired to toggling the process, opening the resolved address in a browser,
 * and showing the app in the main window. refresh redraws the status icon, updates the toggle's
 * text, icon and enabled state, and shows or hides the open action. It runs at construction, on
 * each status change and on each address change for this app.
 */
#include "ui/tray/TrayAppMenu.h"

#include "core/BrowserCatalog.h"
#include "core/ProcessManager.h"
#include "core/WindowRouter.h"
#include "env/AppAddresses.h"
#include "ui/components/BrowserChoice.h"
#include "ui/components/RunToggleButton.h"
#include "ui/components/StatusDot.h"
#include "ui/style/Icons.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QtDebug>

#include <utility>

namespace {

// The status dot, as a menu shows an item's picture.
QIcon statusIcon(AppProcess::Status status)
{
    // A 16 × 16 logical-pixel picture with an 8 px dot centred in it, whose top-left corner sits
    // at (16 − 8) / 2 = 4.
    constexpr int side = 16;
    constexpr qreal dot = 8;
    const qreal ratio = qApp->devicePixelRatio();
    // Made at device resolution and tagged with the ratio, so on a 2× screen the pixmap holds 32 ×
    // 32 pixels yet paints at 16 × 16.
    QPixmap picture(QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    StatusDot::paint(painter, QRectF((side - dot) / 2, (side - dot) / 2, dot, dot), status,
                     QApplication::palette());
    painter.end();
    return QIcon(picture);
}

} // namespace

TrayAppMenu::TrayAppMenu(const UIContext& context, AppEntry entry, QWidget* parent)
    : QMenu(parent)
    , m_context(context)
    , m_entry(std::move(entry))
    , m_toggle(addAction(QString()))
    , m_open(addAction(Icons::icon(Symbol::browser), QStringLiteral("Apri nel browser")))
    , m_show(addAction(QStringLiteral("Mostra nella finestra principale")))
{
    setObjectName(QStringLiteral("trayAppMenu"));
    setProperty("appID", m_entry.id);
    setTitle(m_entry.name);
    m_toggle->setObjectName(QStringLiteral("trayAppToggleAction"));
    m_open->setObjectName(QStringLiteral("trayAppOpenAction"));
    m_show->setObjectName(QStringLiteral("trayAppShowAction"));

    connect(m_toggle, &QAction::triggered, this, &TrayAppMenu::toggle);
    connect(m_open, &QAction::triggered, this, &TrayAppMenu::openAddress);
    connect(m_show, &QAction::triggered, this, [this] { m_context.router.show(m_entry.id); });
    // Looked up once. QPointer turns null if the process object is destroyed, and every later use
    // checks for that.
    m_process = context.processManager.process(m_entry.id);
    connect(m_process, &AppProcess::statusChanged, this, &TrayAppMenu::refresh);
    // The signal reports changes for every app, so it is filtered to this menu's app.
    connect(&context.addresses, &AppAddresses::addressChanged, this, [this](const QString& appID) {
        if (appID == m_entry.id)
            refresh();
    });
    refresh();
}

std::optional<URLResolution> TrayAppMenu::address() const
{
    return m_context.addresses.address(m_entry.id);
}

void TrayAppMenu::toggle()
{
    // Does nothing once the process object is gone.
    if (m_process)
        RunToggleButton::toggle(m_entry, m_process->status(), m_context.processManager,
                                m_context.portGuard, nullptr);
}

void TrayAppMenu::openAddress()
{
    const std::optional<URLResolution> resolution = address();
    // A missing resolution and a resolution without a URL both leave the action doing nothing.
    const std::optional<QUrl> url = resolution ? resolution->url() : std::nullopt;
    if (!url)
        return;
    // The tray shows no alerts, as the panel's open button does not either.
    if (const auto opened = BrowserChoice::open(m_context.browsers, m_entry, *url); !opened)
        qWarning().noquote() << BrowserChoice::openFailure(*url, opened.error());
}

void TrayAppMenu::refresh()
{
    // Without a process, a default-constructed Status decides the look.
    const AppProcess::Status status = m_process ? m_process->status() : AppProcess::Status();
    const RunToggleButton::Look look = RunToggleButton::look(status);
    menuAction()->setIcon(statusIcon(status));
    m_toggle->setText(look.toolTip);
    m_toggle->setIcon(look.symbol ? Icons::icon(*look.symbol, look.glyph) : QIcon());
    // Starting needs the port guard, so a stopped or failed app cannot be started from here
    // without one; stopping does not need it.
    const bool starts = status.kind == AppProcess::Status::Kind::stopped
                        || status.kind == AppProcess::Status::Kind::failed;
    m_toggle->setEnabled(look.enabled && m_process && (!starts || m_context.portGuard));
    const std::optional<URLResolution> resolution = address();
    // Hidden rather than disabled while there is no URL, matching openAddress, which would do
    // nothing then.
    m_open->setVisible(resolution && resolution->url());
}
