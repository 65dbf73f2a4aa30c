/*
 * Shows the HTTP token in a row with reveal, copy and regenerate buttons, plus a line saying where
 * the token is kept. The token is read asynchronously from HTTPToken the first time the row is
 * shown; until then copy and regenerate are disabled and the storage line is hidden. display is
 * where both a read token and a new one land: it enables the buttons, refreshes the masked or
 * plain text and shows the storage line. Each coroutine keeps a QPointer to the row, because the
 * row may be destroyed while it waits.
 */
#include "ui/settings/TokenRow.h"

#include "ui/components/CaptionLabel.h"
#include "ui/components/StyledButton.h"
#include "ui/style/Icons.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TokenRow::TokenRow(HTTPToken* token, QWidget* parent)
    : QWidget(parent)
    , m_httpToken(token)
    , m_text(new CaptionLabel(QString(), this))
    , m_reveal(new QToolButton(this))
    , m_copy(new StyledButton(ButtonStyle::glassTinted(std::nullopt, ControlSize::small), this))
    , m_regenerate(
          new StyledButton(ButtonStyle::glassTinted(std::nullopt, ControlSize::small), this))
    , m_storage(new CaptionLabel(QString(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Token"), this);
    row->addWidget(title);
    row->addSpacing(4);

    m_text->setObjectName(QStringLiteral("tokenText"));
    m_text->setTextStyle(TextStyle::caption, true);
    m_text->setPrimary(true);
    m_text->setSelectable(true);
    m_text->label()->setWordWrap(false);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_text, 1);

    m_reveal->setObjectName(QStringLiteral("tokenRevealButton"));
    m_reveal->setAutoRaise(true);
    m_reveal->setToolButtonStyle(Qt::ToolButtonIconOnly);
    row->addWidget(m_reveal);

    m_copy->setObjectName(QStringLiteral("tokenCopyButton"));
    m_copy->setText(QStringLiteral("Copia"));
    m_copy->setSymbol(Symbol::copy);
    row->addWidget(m_copy);

    m_regenerate->setObjectName(QStringLiteral("tokenRegenerateButton"));
    m_regenerate->setText(QStringLiteral("Rigenera"));
    row->addWidget(m_regenerate);
    layout->addLayout(row);

    m_storage->setObjectName(QStringLiteral("tokenStorage"));
    layout->addWidget(m_storage);

    // Only flips the mode; the text comes from m_shown, so before a token arrives the field stays
    // empty in either mode.
    connect(m_reveal, &QToolButton::clicked, this, [this] { setShowsToken(!m_showsToken); });
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_shown)
            QGuiApplication::clipboard()->setText(*m_shown);
    });
    // The coroutine is started and its task is not awaited; regenerate guards itself against the
    // row going away.
    connect(m_regenerate, &QAbstractButton::clicked, this,
            [this] { static_cast<void>(regenerate()); });
    if (m_httpToken)
        connect(m_httpToken, &HTTPToken::storageChanged, this, &TokenRow::showStorage);
    // Starts masked with copy and regenerate disabled; display enables them once a token exists.
    setShowsToken(false);
    m_copy->setEnabled(false);
    m_regenerate->setEnabled(false);
    m_storage->hide();
}

// Gives one sentence per storage kind; the runtime file path appears only in the runtimeFile text.
// A value outside the three cases gives an empty string.
QString TokenRow::storageText(HTTPToken::Storage storage, const QString& runtimeFilePath)
{
    switch (storage) {
    case HTTPToken::Storage::secretService:
        return QStringLiteral("Il token è conservato nel portachiavi del sistema (Secret "
                              "Service).");
    case HTTPToken::Storage::runtimeFile:
        return QStringLiteral("Nessun portachiavi disponibile: il token è conservato in ")
               + runtimeFilePath
               + QStringLiteral(", in memoria, e scompare alla fine della sessione.");
    case HTTPToken::Storage::memory:
        return QStringLiteral("Nessun portachiavi disponibile: il token è conservato solo in "
                              "memoria finché Orvane Deploy resta aperto.");
    }
    return {};
}

void TokenRow::showEvent(QShowEvent* event)
{
    // Reads at most once at a time and stops reading once a token is shown, so showing the row
    // again does not start parallel reads.
    if (!m_shown && !m_loading)
        static_cast<void>(load());
    QWidget::showEvent(event);
}

QCoro::Task<> TokenRow::load()
{
    if (!m_httpToken)
        co_return;
    // Taken before the await; after resuming, a destroyed row is not touched.
    const QPointer<TokenRow> self(this);
    m_loading = true;
    QCoro::Task<QString> reading = m_httpToken->activeToken();
    const QString token = co_await std::move(reading);
    if (!self)
        co_return;
    m_loading = false;
    display(token);
}

QCoro::Task<> TokenRow::regenerate()
{
    if (!m_httpToken)
        co_return;
    const QPointer<TokenRow> self(this);
    // Disabled while the new token is made, so a second click cannot start another request;
    // display turns it back on.
    m_regenerate->setEnabled(false);
    QCoro::Task<QString> making = m_httpToken->newToken();
    const QString token = co_await std::move(making);
    if (self)
        display(token);
}

void TokenRow::display(const QString& token)
{
    m_shown = token;
    m_copy->setEnabled(true);
    m_regenerate->setEnabled(true);
    // Reapplies the current mode, so the new token appears masked or plain as before.
    setShowsToken(m_showsToken);
    showStorage();
}

void TokenRow::setShowsToken(bool shows)
{
    m_showsToken = shows;
    if (!m_shown)
        m_text->setText(QString());
    else
        m_text->setText(shows ? *m_shown : QString(hiddenLength, QChar(0x2022)));
    const QString action = shows ? QStringLiteral("Nascondi") : QStringLiteral("Mostra");
    m_reveal->setIcon(Icons::icon(shows ? Symbol::eyeSlash : Symbol::eye));
    m_reveal->setToolTip(action);
    m_reveal->setAccessibleName(action);
}

void TokenRow::showStorage()
{
    // Until a token has been displayed, the line stays hidden, so a storageChanged arriving
    // earlier changes nothing.
    if (!m_httpToken || !m_shown)
        return;
    m_storage->setText(storageText(m_httpToken->storage(), m_httpToken->runtimeFilePath()));
    m_storage->show();
}
