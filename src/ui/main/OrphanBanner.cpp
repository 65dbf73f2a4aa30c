/*
 * Builds the warning-tinted card that reports process groups still alive from an earlier session
 * and lets the user stop or forget them. The constructor puts the icon, the two texts, the spinner
 * and the two buttons in a header row above an OrphanList, then ties the monitor's orphansChanged
 * and isStoppingChanged signals to refresh. Each refresh rereads the whole state from the monitor:
 * title, list, busy state and the banner's own visibility. The button handlers reach the monitor
 * through the QPointer, so they do nothing once it is gone.
 */
#include "ui/main/OrphanBanner.h"

#include "core/OrphanMonitor.h"
#include "ui/components/ProgressSpinner.h"
#include "ui/components/StyledButton.h"
#include "ui/main/OrphanList.h"
#include "ui/style/Card.h"
#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/TextLook.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr int iconSize = 16;

} // namespace

OrphanBanner::OrphanBanner(OrphanMonitor* monitor, AppStore* store, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_icon(new QLabel)
    , m_title(new QLabel)
    , m_explanation(new QLabel(QStringLiteral("Il loro log non è disponibile: non è possibile "
                                              "riagganciarsi a processi avviati prima.")))
    , m_spinner(new ProgressSpinner(14))
    , m_forget(new StyledButton(ButtonStyle::glassTinted(std::nullopt, ControlSize::small)))
    , m_stop(new StyledButton(ButtonStyle::solidAction(
          PaletteRole::accentDeep, PaletteRole::onAccentDeep, ControlSize::small)))
    , m_list(new OrphanList(store))
{
    setObjectName(QStringLiteral("orphanBanner"));
    m_title->setObjectName(QStringLiteral("orphanBannerTitle"));
    m_explanation->setObjectName(QStringLiteral("orphanBannerExplanation"));
    m_explanation->setWordWrap(true);
    m_spinner->setObjectName(QStringLiteral("orphanBannerProgress"));
    m_forget->setObjectName(QStringLiteral("orphanForgetButton"));
    m_forget->setText(QStringLiteral("Ignora"));
    m_stop->setObjectName(QStringLiteral("orphanStopButton"));
    m_stop->setText(QStringLiteral("Arresta"));
    m_icon->setFixedSize(iconSize, iconSize);

    auto* card = new Card;
    card->setTint(PaletteRole::warning);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_explanation);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(m_icon, 0, Qt::AlignTop);
    header->addLayout(texts, 1);
    header->addWidget(m_spinner, 0, Qt::AlignVCenter);
    header->addWidget(m_forget, 0, Qt::AlignVCenter);
    header->addWidget(m_stop, 0, Qt::AlignVCenter);
    card->contentLayout()->setSpacing(8);
    card->contentLayout()->addLayout(header);
    card->contentLayout()->addWidget(m_list);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 0);
    outer->addWidget(card);

    // Without a monitor nothing is connected, and refresh sees no orphans and keeps the banner
    // hidden.
    if (monitor) {
        connect(monitor, &OrphanMonitor::orphansChanged, this, &OrphanBanner::refresh);
        connect(monitor, &OrphanMonitor::isStoppingChanged, this, &OrphanBanner::refresh);
        // "Ignora" forgets whatever the monitor lists at click time; the monitor as context ends
        // the connection when it is destroyed.
        connect(m_forget, &StyledButton::clicked, monitor, [this] {
            if (m_monitor)
                m_monitor->forget(m_monitor->orphans());
        });
        // The stop gets stopGraceMs, 5000 ms, as its grace period.
        connect(m_stop, &StyledButton::clicked, monitor, [this] {
            if (m_monitor)
                m_monitor->stopOrphans(std::chrono::milliseconds(stopGraceMs));
        });
    }
    TextLook{.style = TextStyle::callout, .weight = QFont::DemiBold}.follow(m_title);
    TextLook{.style = TextStyle::caption, .color = TextShade::secondary}.follow(m_explanation);
    // ThemeFollower is given restyleIcon so the warning pixmap is redrawn in the current palette's
    // colour.
    ThemeFollower::follow(this, [this] { restyleIcon(); });
    // The first refresh sets the title and hides the banner when there are no orphans yet.
    refresh();
}

QString OrphanBanner::title(qsizetype count)
{
    // Only exactly one takes the singular; every other count, zero included, takes the plural,
    // e.g. 3 gives "3 app avviate in una sessione precedente sono ancora in esecuzione".
    if (count == 1)
        return QStringLiteral("1 app avviata in una sessione precedente è ancora in esecuzione");
    return QString::number(count)
           + QStringLiteral(" app avviate in una sessione precedente sono ancora in esecuzione");
}

void OrphanBanner::refresh()
{
    // One snapshot of the orphans feeds both the title and the list, so the count shown always
    // matches the lines shown.
    const QList<RunningRecord> orphans = m_monitor ? m_monitor->orphans() : QList<RunningRecord>();
    const bool stopping = m_monitor && m_monitor->isStopping();
    m_title->setText(title(orphans.size()));
    m_list->setRecords(orphans);
    m_spinner->setVisible(stopping);
    // While a stop is under way the spinner shows and both buttons are disabled, so neither a
    // second stop nor a forget can start during it.
    m_forget->setEnabled(!stopping);
    m_stop->setEnabled(!stopping);
    setVisible(!orphans.isEmpty());
}

void OrphanBanner::restyleIcon()
{
    // The device pixel ratio keeps the pixmap sharp on high-density screens.
    m_icon->setPixmap(Icons::pixmap(Symbol::warning, iconSize, devicePixelRatioF(),
                                    Palette::color(PaletteRole::warning, palette())));
}
