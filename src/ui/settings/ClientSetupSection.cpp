/*
 * Shows, for the client picked in the combo box, its instruction and a selectable configuration
 * snippet on a shaded frame. Below them are a copy button and, for one client only, a button that
 * installs the entry into that client's configuration file. choose keeps the picker, texts and
 * button visibility in step with m_client, and resets the copy and install feedback only when the
 * client really changes. The install runs on a worker thread inside a coroutine, and m_choice and
 * a QPointer let its result be dropped if the client changed or the section was destroyed
 * meanwhile.
 */
#include "ui/settings/ClientSetupSection.h"

#include "agents/ClaudeDesktopConfig.h"
#include "ui/components/CaptionLabel.h"
#include "ui/components/StyledButton.h"
#include "ui/style/Glass.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

constexpr int snippetPadding = 10;
constexpr qreal snippetRadius = 8;

// The snippet's ground: a faint grey rounded rectangle.
class SnippetFrame : public QWidget
{
public:
    explicit SnippetFrame(QWidget* content, QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(snippetPadding, snippetPadding, snippetPadding, snippetPadding);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Palette::isDark(palette());
        // The fill colour depends on whether the palette is dark; the frame draws nothing else,
        // and its child shows the text.
        painter.fillPath(Glass::roundedRect(QRectF(rect()), snippetRadius),
                         dark ? QColor(118, 118, 128, 46) : QColor(116, 116, 128, 20));
    }
};

using InstallResult = std::expected<std::optional<QString>, ClaudeDesktopConfigError>;

} // namespace

ClientSetupSection::ClientSetupSection(QWidget* parent)
    : SettingsSection(QStringLiteral("Configura un client"), parent)
    , m_picker(new QComboBox(this))
    , m_instruction(new CaptionLabel(QString(), this))
    , m_snippet(new CaptionLabel(QString(), this))
    , m_copy(new StyledButton(ButtonStyle::glassTinted(std::nullopt, ControlSize::small), this))
    , m_claudeDesktop(
          new StyledButton(ButtonStyle::glassTinted(std::nullopt, ControlSize::small), this))
    , m_message(new CaptionLabel(QString(), this))
{
    setObjectName(QStringLiteral("clientSetupSection"));
    m_picker->setObjectName(QStringLiteral("clientPicker"));
    for (const MCPClient client : MCPClientConfig::allClients())
        m_picker->addItem(MCPClientConfig::label(client), static_cast<int>(client));
    addRow(QStringLiteral("Client"), m_picker);

    m_instruction->setObjectName(QStringLiteral("clientInstruction"));
    addWidget(m_instruction);

    m_snippet->setObjectName(QStringLiteral("clientSnippet"));
    m_snippet->setTextStyle(TextStyle::caption, true);
    m_snippet->setPrimary(true);
    m_snippet->setSelectable(true);
    addWidget(new SnippetFrame(m_snippet, this));

    auto* buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    m_copy->setObjectName(QStringLiteral("snippetCopyButton"));
    m_claudeDesktop->setObjectName(QStringLiteral("claudeDesktopButton"));
    m_claudeDesktop->setText(QStringLiteral("Aggiungi a Claude Desktop"));
    m_claudeDesktop->setSymbol(Symbol::plusCircle);
    buttonRow->addWidget(m_copy);
    buttonRow->addWidget(m_claudeDesktop);
    buttonRow->addStretch();
    addWidget(buttons);

    m_message->setObjectName(QStringLiteral("claudeDesktopMessage"));
    m_message->setPrimary(true);
    m_message->setSelectable(true);
    addWidget(m_message);

    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        choose(static_cast<MCPClient>(m_picker->itemData(index).toInt()));
    });
    connect(m_copy, &QAbstractButton::clicked, this, &ClientSetupSection::copySnippet);
    connect(m_claudeDesktop, &QAbstractButton::clicked, this,
            [this] { static_cast<void>(addToClaudeDesktop()); });
    // m_client already holds the default, so choose fills the texts without counting a change. The
    // two calls after it set the initial button text and hide the message.
    choose(m_client);
    setCopied(false);
    setDesktopMessage(std::nullopt);
}

QString ClientSetupSection::installedText(const std::optional<QString>& backupPath)
{
    QString text = QStringLiteral("Aggiunto. Riavvia Claude Desktop per usarlo.");
    if (backupPath)
        text += QStringLiteral(" Copia del file precedente: ") + QFileInfo(*backupPath).fileName()
                + QLatin1Char('.');
    return text;
}

void ClientSetupSection::choose(MCPClient client)
{
    const bool changed = client != m_client;
    m_client = client;
    m_picker->setCurrentIndex(m_picker->findData(static_cast<int>(client)));
    m_instruction->setText(MCPClientConfig::instruction(client));
    m_snippet->setText(MCPClientConfig::snippet(client));
    m_claudeDesktop->setVisible(client == MCPClient::claudeDesktop);
    // Choosing the current client again keeps the "Copiato" state and any install message.
    if (changed) {
        // Bumping the counter marks any install still running as stale.
        ++m_choice;
        setCopied(false);
        setDesktopMessage(std::nullopt);
    }
}

void ClientSetupSection::copySnippet()
{
    QGuiApplication::clipboard()->setText(MCPClientConfig::snippet(m_client));
    setCopied(true);
    // Each copy has its own timer: the label goes back two seconds after the first of them.
    QTimer::singleShot(copiedDuration, this, [this] { setCopied(false); });
}

void ClientSetupSection::setCopied(bool copied)
{
    m_copied = copied;
    m_copy->setText(copied ? QStringLiteral("Copiato") : QStringLiteral("Copia"));
    m_copy->setSymbol(copied ? Symbol::checkmark : Symbol::copy);
}

void ClientSetupSection::setDesktopMessage(std::optional<QString> message)
{
    m_desktopMessage = std::move(message);
    m_message->setText(m_desktopMessage.value_or(QString()));
    m_message->setVisible(m_desktopMessage.has_value());
}

QCoro::Task<> ClientSetupSection::addToClaudeDesktop()
{
    // The widget may be destroyed while the coroutine waits, so it is watched through a QPointer.
    const QPointer<ClientSetupSection> self(this);
    const quint64 choice = m_choice;
    // Everything the worker needs is read here on the main thread and copied into the lambda,
    // which touches no widget.
    const QString path = ClaudeDesktopConfig::configPath();
    const QString relay = MCPClientConfig::relayPath();
    const QDateTime now = QDateTime::currentDateTime();
    // The button stays disabled until the install finishes, so it starts only one install at a
    // time.
    m_claudeDesktop->setEnabled(false);
    QFuture<InstallResult> installing = QtConcurrent::run(
        [path, relay, now] { return ClaudeDesktopConfig::install(path, relay, now); });
    const InstallResult result = co_await installing;
    if (!self)
        co_return;
    // The button is re-enabled whenever the section survives, even when the result is then
    // dropped.
    m_claudeDesktop->setEnabled(true);
    if (choice != m_choice)
        co_return;
    // On success, the result carries the optional backup path for installedText; on failure, the
    // error's description is shown.
    setDesktopMessage(result ? installedText(*result) : result.error().description());
}
