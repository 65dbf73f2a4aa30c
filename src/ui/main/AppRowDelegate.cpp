/*
 * Paints each app row and finds which part of a row a point falls on. layout is the one geometry
 * for a row: working from the right edge it places the status dot, the run toggle and, only when
 * the app has a resolution, the open button, then puts the monogram and two text lines on the left
 * in the width that remains. paint, partAt, portWarningRect and helpEvent all take their rects
 * from layout, so what is drawn and what answers clicks and tooltips agree. Hover and press state
 * come from the RowButtons given through setRowButtons, and warning icons come from the
 * PortWarningRows given through setPortWarnings.
 */
#include "ui/main/AppRowDelegate.h"

#include "core/AppEntry.h"
#include "core/AppProcess.h"
#include "core/BrowserCatalog.h"
#include "env/URLResolution.h"
#include "ui/components/AppMonogram.h"
#include "ui/components/BrowserChoice.h"
#include "ui/components/PortWarning.h"
#include "ui/components/PortWarningLabel.h"
#include "ui/components/PortWarningRows.h"
#include "ui/components/RowButtons.h"
#include "ui/components/RunToggleButton.h"
#include "ui/components/StatusDot.h"
#include "ui/components/StatusLook.h"
#include "ui/main/AppListModel.h"
#include "ui/style/ButtonPainter.h"
#include "ui/style/Palette.h"
#include "ui/style/SelectedRowBackground.h"
#include "ui/style/TextStyles.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <optional>

namespace {

// Pixel gaps: between the monogram and the text, between the items on the right, and between the
// name and folder lines.
constexpr int monogramGap = 10;
constexpr int itemGap = 8;
constexpr int lineGap = 2;

QFont nameFont()
{
    return TextStyles::font(TextStyle::body, QFont::Medium);
}

QFont folderFont()
{
    return TextStyles::monospaced(TextStyle::caption);
}

AppProcess::Status statusOf(const QModelIndex& index)
{
    return index.data(AppListModel::StatusRole).value<AppProcess::Status>();
}

std::optional<URLResolution> resolutionOf(const QModelIndex& index)
{
    // An invalid value means the app has no address; the open button is then neither laid out nor
    // painted.
    const QVariant value = index.data(AppListModel::ResolutionRole);
    if (!value.isValid())
        return std::nullopt;
    return value.value<URLResolution>();
}

ButtonStyle openStyle(const AppProcess::Status& status)
{
    // The open button's size hint depends on this style, so layout and partAt must pass the same
    // style that paint uses.
    return status.kind == AppProcess::Status::Kind::running
               ? ButtonStyle::solidAction(PaletteRole::accentDeep, PaletteRole::onAccentDeep,
                                          ControlSize::small)
               : ButtonStyle::glassTinted(std::nullopt, ControlSize::small);
}

ButtonPainter::Content openContent()
{
    ButtonPainter::Content content;
    content.symbol = Symbol::browser;
    // The menu indicator is the area partAt reports as openMenu rather than openMain.
    content.menuIndicator = true;
    return content;
}

ButtonPainter::Content toggleContent(const AppProcess::Status& status)
{
    const RunToggleButton::Look look = RunToggleButton::look(status);
    ButtonPainter::Content content;
    content.symbol = look.symbol;
    content.busy = look.busy;
    return content;
}

} // namespace

AppRowDelegate::AppRowDelegate(BrowserCatalog* catalog, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_catalog(catalog)
{}

AppRowDelegate::Layout AppRowDelegate::layout(const QRect& row, const QModelIndex& index)
{
    Layout result;
    result.background = row;
    const int centre = row.center().y();
    // QRect::right() is inclusive, so adding 1 gives the outer edge. Each item is placed flush
    // against right, and right then moves left by the item's width plus itemGap.
    int right = row.right() + 1 - contentInset;

    result.statusDot =
        QRect(right - statusDotSize, centre - statusDotSize / 2, statusDotSize, statusDotSize);
    right = result.statusDot.left() - itemGap;
    const QSize toggle = RunToggleButton::tileSize;
    result.toggle = QRect(right - toggle.width(), centre - toggle.height() / 2, toggle.width(),
                          toggle.height());
    right = result.toggle.left() - itemGap;
    // The open button is laid out whenever there is a resolution, even one without a URL, in which
    // case isActive shows it disabled.
    if (resolutionOf(index)) {
        const QSize open = ButtonPainter::sizeHint(openStyle(statusOf(index)), openContent());
        result.open =
            QRect(right - open.width(), centre - open.height() / 2, open.width(), open.height());
        right = result.open.left() - itemGap;
    }

    const int left = row.left() + contentInset;
    result.monogram = QRect(left, centre - monogramSize / 2, monogramSize, monogramSize);
    const int textLeft = result.monogram.right() + 1 + monogramGap;
    const int nameHeight = QFontMetrics(nameFont()).height();
    const int folderHeight = QFontMetrics(folderFont()).height();
    // Centres the two text lines as one block: with line heights of 16 and 13, the block is 16 + 2
    // + 13 = 31 high and starts 15 px above the centre.
    const int top = centre - (nameHeight + lineGap + folderHeight) / 2;
    // A narrow row can leave no room for text; the width is then clamped to 0 rather than going
    // negative.
    const int textWidth = qMax(0, right - textLeft);
    result.name = QRect(textLeft, top, textWidth, nameHeight);
    result.folder = QRect(textLeft, top + nameHeight + lineGap, textWidth, folderHeight);
    return result;
}

AppRowDelegate::Part AppRowDelegate::partAt(const QRect& row, const QModelIndex& index,
                                            const QPoint& pos)
{
    const Layout parts = layout(row, index);
    // A default QRect is null, which is how a row without an open button is recognised.
    if (!parts.open.isNull() && parts.open.contains(pos)) {
        const QRect menu =
            ButtonPainter::menuIndicatorRect(parts.open, openStyle(statusOf(index)), openContent());
        return menu.contains(pos) ? Part::openMenu : Part::openMain;
    }
    if (parts.toggle.contains(pos))
        return Part::toggle;
    // The dot is small: its tooltip answers a little around it.
    if (parts.statusDot.adjusted(-4, -4, 4, 4).contains(pos))
        return Part::statusDot;
    return Part::none;
}

bool AppRowDelegate::isActive(const QModelIndex& index, Part part)
{
    switch (part) {
    case Part::openMain:
    case Part::openMenu: {
        const std::optional<URLResolution> resolution = resolutionOf(index);
        // Needs an actual URL, not just a resolution, matching the clicks that do nothing without
        // one.
        return resolution && resolution->url();
    }
    case Part::toggle:
        return RunToggleButton::look(statusOf(index)).enabled;
    case Part::statusDot:
    case Part::none:
        return false;
    }
    // Reached only by a value outside the enum.
    return false;
}

void AppRowDelegate::setPortWarnings(PortWarningRows* warnings)
{
    m_portWarnings = warnings;
}

QRect AppRowDelegate::portWarningRect(const QRect& row, const QModelIndex& index) const
{
    if (!m_portWarnings)
        return {};
    // No watch, or no label for this app, gives an empty rect, which paint and helpEvent take as
    // no icon.
    if (!m_portWarnings->label(index.data(AppListModel::IDRole).toString()))
        return {};
    const QRect name = layout(row, index).name;
    const QString text = index.data(AppListModel::EntryRole).value<AppEntry>().name;
    // Places the icon just after the name as it is drawn: if the name rect were 120 wide, with a
    // gap of 4 and an icon of 12, the name would be elided to 104 and the icon would start 4 px
    // after the name's drawn width. paint narrows the name rect by the same amount, so the two
    // stay aligned.
    const int room = name.width() - PortWarning::gap - PortWarningLabel::iconSize;
    const QFontMetrics metrics(nameFont());
    const int textWidth = metrics.horizontalAdvance(metrics.elidedText(text, Qt::ElideRight, room));
    const int size = PortWarningLabel::iconSize;
    // The icon is centred on the name line and then moved 1 px down.
    return {name.left() + qMax(0, textWidth) + PortWarning::gap, name.center().y() - size / 2 + 1,
            size, size};
}

void AppRowDelegate::setRowButtons(const RowButtons* buttons)
{
    m_buttons = buttons;
}

QSize AppRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const int text =
        QFontMetrics(nameFont()).height() + lineGap + QFontMetrics(folderFont()).height();
    // The row is as high as the taller of the monogram and the two text lines, plus padding above
    // and below; the width follows the view.
    return {option.rect.width(), 2 * verticalPadding + qMax(monogramSize, text)};
}

void AppRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    const Layout parts = layout(option.rect, index);
    const AppEntry entry = index.data(AppListModel::EntryRole).value<AppEntry>();
    const AppProcess::Status status = statusOf(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Selected and active are passed separately, so a selected row can look different when its
    // window is not active.
    SelectedRowBackground::paint(*painter, option.rect, option.state & QStyle::State_Selected,
                                 option.state & QStyle::State_Active, palette);

    AppMonogram::paint(*painter, QRectF(parts.monogram), entry.id, entry.name, palette);

    painter->setFont(nameFont());
    painter->setPen(palette.color(QPalette::WindowText));
    const QRect warning = portWarningRect(option.rect, index);
    QRect name = parts.name;
    // Leaves room for the warning icon so that the elided name never runs under it.
    if (!warning.isNull())
        name.setRight(name.right() - PortWarning::gap - PortWarningLabel::iconSize);
    painter->drawText(
        name, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(nameFont()).elidedText(entry.name, Qt::ElideRight, name.width()));
    if (!warning.isNull())
        PortWarningLabel::paintIcon(*painter, QRectF(warning), palette);
    painter->setFont(folderFont());
    painter->setPen(Palette::secondaryText(palette));
    painter->drawText(
        parts.folder, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(folderFont()).elidedText(entry.folder, Qt::ElideLeft, parts.folder.width()));

    // Without RowButtons no part is ever drawn as hovered or pressed.
    const Part hovered = m_buttons ? m_buttons->hovered<Part>(index) : Part::none;
    const Part down = m_buttons ? m_buttons->down<Part>(index) : Part::none;
    // The open button is one button whichever of its two parts the pointer is on.
    const auto isOpen = [](Part part) { return part == Part::openMain || part == Part::openMenu; };
    const auto stateOf = [&](Part part, bool enabled) {
        ButtonPainter::State state;
        state.enabled = enabled;
        state.hovered = isOpen(part) ? isOpen(hovered) : hovered == part;
        // Pressed is a number rather than a flag; here it is only ever fully on or fully off.
        state.pressed = (isOpen(part) ? isOpen(down) : down == part) ? 1.0 : 0.0;
        return state;
    };
    if (!parts.open.isNull()) {
        ButtonPainter::paint(*painter, parts.open, openStyle(status),
                             stateOf(Part::openMain, isActive(index, Part::openMain)),
                             openContent(), palette);
    }
    ButtonPainter::paint(*painter, parts.toggle, RunToggleButton::style(status),
                         stateOf(Part::toggle, isActive(index, Part::toggle)),
                         toggleContent(status), palette);
    StatusDot::paint(*painter, QRectF(parts.statusDot), status, palette);
    painter->restore();
}

bool AppRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                               const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const AppProcess::Status status = statusOf(index);
    QString text;
    // Checked before the parts because the icon sits over the name, which partAt reports as none.
    // The rect is grown by 3 px on each side, and a non-null rect already means that
    // m_portWarnings and this app's label both exist.
    if (portWarningRect(option.rect, index).adjusted(-3, -3, 3, 3).contains(event->pos())) {
        text = m_portWarnings->label(index.data(AppListModel::IDRole).toString())->toolTip();
        QToolTip::showText(event->globalPos(), text, view->viewport());
        return true;
    }
    switch (partAt(option.rect, index, event->pos())) {
    case Part::openMain:
    case Part::openMenu:
        if (const std::optional<URLResolution> resolution = resolutionOf(index)) {
            std::optional<Browser> browser;
            // Without a catalog no browser is chosen, and the tooltip is built from the resolution
            // alone.
            if (m_catalog)
                browser = BrowserChoice::chosen(
                    *m_catalog, index.data(AppListModel::EntryRole).value<AppEntry>());
            text = BrowserChoice::openToolTip(*resolution, browser);
        }
        break;
    case Part::toggle:
        text = RunToggleButton::look(status).toolTip;
        break;
    case Part::statusDot:
        text = StatusLook::text(status);
        break;
    case Part::none:
        // The whole folder, which the row may show cut short.
        text = index.data(Qt::AccessibleDescriptionRole).toString();
        break;
    }
    // An empty text hides any tooltip that is showing, and still counts the event as handled.
    if (text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // Passing the row rect hides the tooltip once the pointer leaves this row.
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    return true;
}
