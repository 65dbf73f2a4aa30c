/*
 * Gives a LogSearch its text field, count and buttons. Every edit, button press or Return key
 * changes the search and then emits currentMatchRequested, so the panel can bring the match into
 * view. The search's changed signal refreshes the count and buttons. Closing hides the bar and
 * clears the search's text but keeps the field's text, so opening again restores the last search.
 */
#include "ui/log/LogSearchBar.h"

#include "ui/log/LogSearch.h"
#include "ui/style/Icons.h"
#include "ui/style/TextLook.h"
#include "ui/style/ThemeFollower.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QToolButton* iconButton(Symbol symbol, const QString& name, const QString& objectName,
                        QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(Icons::icon(symbol));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    // Tab focus only, so clicking a button leaves the keyboard focus in the field.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Shared by the label and fitCount, so the width is measured in the font the count is drawn in.
const TextLook countLook{.style = TextStyle::caption, .color = TextShade::secondary};

} // namespace

LogSearchBar::LogSearchBar(LogSearch& search, QWidget* parent)
    : QWidget(parent)
    , m_search(search)
    , m_field(new QLineEdit(this))
    , m_count(new QLabel(this))
    , m_previous(iconButton(Symbol::chevronUp, QStringLiteral("Risultato precedente"),
                            QStringLiteral("logSearchPrevious"), this))
    , m_next(iconButton(Symbol::chevronDown, QStringLiteral("Risultato successivo"),
                        QStringLiteral("logSearchNext"), this))
    , m_close(iconButton(Symbol::close, QStringLiteral("Chiudi la ricerca"),
                         QStringLiteral("logSearchClose"), this))
{
    setObjectName(QStringLiteral("logSearchBar"));
    m_field->setObjectName(QStringLiteral("logSearchField"));
    m_field->setPlaceholderText(QStringLiteral("Cerca nel log"));
    m_field->setAccessibleName(QStringLiteral("Cerca nel log"));
    m_field->setClearButtonEnabled(true);
    // Watches the field for the Return, Enter and Escape keys.
    m_field->installEventFilter(this);
    m_count->setObjectName(QStringLiteral("logSearchCount"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_count);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_close);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Each edit rebuilds the search from scratch, which makes the newest match current.
        m_search.setText(text);
        Q_EMIT currentMatchRequested();
    });
    connect(m_previous, &QToolButton::clicked, this, [this] {
        m_search.previous();
        Q_EMIT currentMatchRequested();
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        m_search.next();
        Q_EMIT currentMatchRequested();
    });
    connect(m_close, &QToolButton::clicked, this, &LogSearchBar::close);
    connect(&m_search, &LogSearch::changed, this, &LogSearchBar::refresh);
    countLook.follow(m_count);
    // fitCount is handed to ThemeFollower, since the width depends on the font.
    ThemeFollower::follow(this, [this] { fitCount(); });
    // Refreshed first, so the count and buttons start in step with the search.
    refresh();
    hide();
}

void LogSearchBar::open()
{
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    // The old text is selected, so typing replaces it.
    m_field->selectAll();
    // close emptied the search's text, so this restores the search for the text still in the
    // field.
    m_search.setText(m_field->text());
    Q_EMIT currentMatchRequested();
}

void LogSearchBar::close()
{
    hide();
    // An empty text drops every match.
    m_search.setText(QString());
    Q_EMIT closed();
}

QString LogSearchBar::countText(qsizetype count, std::optional<qsizetype> current, bool capped)
{
    // Examples: 3 matches with the first current give "1 di 3"; 100 capped matches with none
    // current give "100+ risultati"; one uncapped match gives "1 risultato".
    if (count == 0)
        return QStringLiteral("Nessun risultato");
    const QString total = QString::number(count) + (capped ? QStringLiteral("+") : QString());
    if (current)
        return QString::number(*current + 1) + QStringLiteral(" di ") + total;
    // A capped count is always plural, because it stands for more matches than it shows.
    return total
           + (count == 1 && !capped ? QStringLiteral(" risultato") : QStringLiteral(" risultati"));
}

void LogSearchBar::refresh()
{
    const bool searching = !m_search.text().isEmpty();
    m_count->setText(
        searching ? countText(m_search.count(), m_search.currentPosition(), m_search.isCapped())
                  : QString());
    // With no matches there is nowhere to move.
    m_previous->setEnabled(m_search.count() > 0);
    m_next->setEnabled(m_search.count() > 0);
}

bool LogSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Return goes back; plain Return or Enter goes forward.
            if (key->modifiers() & Qt::ShiftModifier)
                m_search.previous();
            else
                m_search.next();
            Q_EMIT currentMatchRequested();
            // Consumed, so the field never handles these keys itself.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LogSearchBar::fitCount()
{
    // Of a fixed size that holds the longest count: the buttons beside it stay put, and a count
    // that changes with every batch of lines never lays the pane out again.
    const QFontMetrics metrics(countLook.font());
    // Whichever of the two sample texts is wider sets the width, and the height is one line of the
    // count's font.
    m_count->setFixedSize(std::max(metrics.horizontalAdvance(QStringLiteral("2000 di 2000+")),
                                   metrics.horizontalAdvance(QStringLiteral("Nessun risultato"))),
                          metrics.height());
}
