/*
 * Edits an app's readiness rule with a combo of kinds built from a table, a timeout spin box and
 * one text field shared by the address and the log pattern. The shared field keeps two texts,
 * m_url and m_pattern. Typing updates the text for the current kind, and switching kinds shows the
 * other text, so neither is lost. readiness() reads the kind back from the combo's item data and
 * includes only the text that belongs to that kind. kindChosen refreshes the field, its
 * placeholder, its length limit and the help after every change of kind.
 */
#include "ui/form/ReadinessFields.h"

#include "ui/components/CaptionLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using Kind = AppReadiness::Kind;

// One entry per kind: the combo text, the help, and the placeholder (empty for kinds that take no
// text).
struct KindLook
{
    Kind kind;
    const char* choice;
    const char* help;
    const char* placeholder;
};

// The order of this table is the order of the combo's items.
constexpr KindLook looks[] = {
    {Kind::automatic, "Risponde sulla sua porta",
     "Pronta quando la porta del suo indirizzo è aperta dai suoi processi.", ""},
    {Kind::url, "Un indirizzo risponde",
     "Pronta quando l'indirizzo, su questo computer, risponde con uno stato sotto 400.",
     "http://localhost:3000/health"},
    {Kind::output, "Il log contiene un testo",
     "Pronta quando una riga del log contiene il testo; * sta per qualsiasi testo.",
     "ready in * ms"},
    {Kind::none, "Appena avviata", "Pronta appena il processo è avviato.", ""},
};

const KindLook& lookOf(Kind kind)
{
    for (const KindLook& look : looks) {
        if (look.kind == kind)
            return look;
    }
    // A kind not in the table falls back to the first entry.
    return looks[0];
}

} // namespace

ReadinessFields::ReadinessFields(QWidget* parent)
    : QWidget(parent)
    , m_kind(new QComboBox(this))
    , m_timeout(new QSpinBox(this))
    , m_target(new QLineEdit(this))
    , m_help(new CaptionLabel({}, this))
{
    m_kind->setObjectName(QStringLiteral("readinessKind"));
    m_kind->setAccessibleName(QStringLiteral("Pronta quando"));
    for (const KindLook& look : looks)
        m_kind->addItem(QString::fromUtf8(look.choice),
                        QVariant::fromValue(static_cast<int>(look.kind)));

    m_timeout->setObjectName(QStringLiteral("readinessTimeout"));
    m_timeout->setAccessibleName(QStringLiteral("Attesa massima in secondi"));
    m_timeout->setRange(1, AppReadiness::maximumTimeoutSeconds);
    m_timeout->setSuffix(QStringLiteral(" s"));
    m_timeout->setValue(AppReadiness::defaultTimeoutSeconds);
    m_timeout->setToolTip(
        QStringLiteral("Dopo questo tempo l'applicativo è segnato come non pronto; non viene "
                       "fermato."));

    m_target->setObjectName(QStringLiteral("readinessTarget"));
    m_target->setMaxLength(2048);

    auto* timeoutLabel = new QLabel(QStringLiteral("entro"), this);
    timeoutLabel->setBuddy(m_timeout);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_kind, 1);
    row->addWidget(timeoutLabel);
    row->addWidget(m_timeout);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(m_target);
    column->addWidget(m_help);

    setTabOrder(m_kind, m_timeout);
    setTabOrder(m_timeout, m_target);
    setFocusProxy(m_kind);

    // textEdited fires only when the user types, not on setText, so the setText in kindChosen does
    // not overwrite the stored texts.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &ReadinessFields::kindChosen);
    connect(m_target, &QLineEdit::textEdited, this, [this](const QString& text) {
        (readiness().kind == Kind::url ? m_url : m_pattern) = text;
    });
    kindChosen();
}

void ReadinessFields::setReadiness(const AppReadiness& readiness)
{
    m_url = readiness.url;
    m_pattern = readiness.pattern;
    m_timeout->setValue(readiness.timeoutSeconds);
    // kindChosen is called explicitly because setCurrentIndex emits nothing when the index is
    // unchanged, yet the address and pattern may have changed.
    m_kind->setCurrentIndex(m_kind->findData(static_cast<int>(readiness.kind)));
    kindChosen();
}

AppReadiness ReadinessFields::readiness() const
{
    AppReadiness readiness;
    readiness.kind = static_cast<Kind>(m_kind->currentData().toInt());
    readiness.timeoutSeconds = m_timeout->value();
    // Only the text for the chosen kind goes into the result; the other text keeps AppReadiness's
    // default.
    if (readiness.kind == Kind::url)
        readiness.url = m_url;
    if (readiness.kind == Kind::output)
        readiness.pattern = m_pattern;
    return readiness;
}

void ReadinessFields::kindChosen()
{
    const Kind kind = readiness().kind;
    const KindLook& look = lookOf(kind);
    const bool takesText = kind == Kind::url || kind == Kind::output;
    m_target->setVisible(takesText);
    m_target->setPlaceholderText(QString::fromUtf8(look.placeholder));
    m_target->setAccessibleName(kind == Kind::url ? QStringLiteral("Indirizzo da provare")
                                                  : QStringLiteral("Testo da cercare nel log"));
    // The log pattern is limited to maximumPatternLength characters; the address is limited to
    // 2048.
    m_target->setMaxLength(kind == Kind::output ? int(AppReadiness::maximumPatternLength) : 2048);
    // For kinds that take no text the field is hidden, so the pattern it holds is neither shown
    // nor read.
    m_target->setText(kind == Kind::url ? m_url : m_pattern);
    // The common case stays one line: its explanation is the choice's tool tip.
    m_help->setText(QString::fromUtf8(look.help));
    // The help line appears only for kinds that take text; for the others the help stays in the
    // combo's tooltip, keeping the common case to one line.
    m_help->setVisible(takesText);
    m_kind->setToolTip(QString::fromUtf8(look.help));
}
