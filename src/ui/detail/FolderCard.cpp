/*
 * Shows the project folder in a card with a flat link button that asks the file manager to reveal
 * it over the stored D-Bus connection. setFolder puts the full path into an elided label. The link
 * reads the path back from that label when clicked, so it reveals the full path and not the
 * shortened one on screen. restyleLink recolours the link whenever ThemeFollower reports a change
 * of theme.
 */
#include "ui/detail/FolderCard.h"

#include "ui/components/ElidedLabel.h"
#include "ui/components/FolderReveal.h"
#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/TextLook.h"
#include "ui/style/ThemeFollower.h"

#include <QPushButton>
#include <QVBoxLayout>

FolderCard::FolderCard(QWidget* parent)
    : DetailCard(QStringLiteral("Cartella"), Symbol::folder, parent)
    , m_path(new ElidedLabel(this))
    , m_reveal(new QPushButton(QStringLiteral("Mostra nella cartella"), this))
    , m_bus(QDBusConnection::sessionBus())
{
    setObjectName(QStringLiteral("folderCard"));
    m_path->setObjectName(QStringLiteral("folderPath"));
    m_reveal->setObjectName(QStringLiteral("revealFolderButton"));
    m_reveal->setFlat(true);
    m_reveal->setCursor(Qt::PointingHandCursor);
    // Drawn in the palette's accent of the moment, it follows a change of appearance by itself.
    m_reveal->setIcon(Icons::icon(Symbol::reveal, PaletteRole::accent));
    body()->addWidget(m_path);
    body()->addWidget(m_reveal, 0, Qt::AlignLeft);
    connect(m_reveal, &QPushButton::clicked, this,
            [this] { FolderReveal::reveal(m_path->fullText(), m_bus); });
    TextLook{.style = TextStyle::callout, .monospaced = true}.follow(m_path);
    ThemeFollower::follow(this, [this] { restyleLink(); });
}

void FolderCard::setFolder(const QString& folder)
{
    m_path->setFullText(folder);
    // The tooltip names the full path, which the label above may show shortened in the middle.
    m_reveal->setToolTip(QStringLiteral("Mostra ") + folder + QStringLiteral(" nel gestore file"));
}

QString FolderCard::folder() const
{
    return m_path->fullText();
}

void FolderCard::restyleLink()
{
    // A link: the accent colour without a button's frame.
    const QColor accent = Palette::color(PaletteRole::accent, palette());
    QPalette linkPalette = m_reveal->palette();
    linkPalette.setColor(QPalette::ButtonText, accent);
    m_reveal->setPalette(linkPalette);
    // The text colour is set both in the palette and in the stylesheet. The stylesheet also drops
    // the border and padding, so only the coloured text and icon remain.
    m_reveal->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }").arg(accent.name()));
}
