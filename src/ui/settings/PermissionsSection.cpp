/*
 * Builds the permissions section from a read switch that is always on and disabled, followed by
 * switches that each pair an MCPSettings getter with its setter. add creates a switch, connects
 * its click to the setter and records the getter. readSettings can then set every recorded switch
 * from the stored settings in one pass.
 */
#include "ui/settings/PermissionsSection.h"

#include "ui/components/CaptionLabel.h"
#include "ui/components/SwitchCheckBox.h"
#include "ui/settings/SettingsErrorLabel.h"

PermissionsSection::PermissionsSection(SettingsErrorLabel* writeError, QWidget* parent)
    : SettingsSection(QStringLiteral("Permessi"), parent)
    , m_writeError(writeError)
{
    setObjectName(QStringLiteral("permissionsSection"));
    // Reading is what every agent may do; the switch only says so.
    auto* read = new SwitchCheckBox(QStringLiteral("Lettura di app, stato, log e .env"),
                                    SwitchCheckBox::Form::row, this);
    read->setObjectName(QStringLiteral("readPermissionSwitch"));
    read->setChecked(true);
    read->setEnabled(false);
    addWidget(read);

    add(QStringLiteral("Avviare, arrestare e aprire le app"), "allowControlSwitch",
        &MCPSettings::allowControl, &MCPSettings::setAllowControl);
    add(QStringLiteral("Aggiungere, modificare e rimuovere app"), "allowEditAppsSwitch",
        &MCPSettings::allowEditApps, &MCPSettings::setAllowEditApps);
    add(QStringLiteral("Modificare i file .env"), "allowEditEnvSwitch", &MCPSettings::allowEditEnv,
        &MCPSettings::setAllowEditEnv);
    add(QStringLiteral("Consenti di leggere i valori sensibili"), "allowSensitiveValuesSwitch",
        &MCPSettings::allowSensitiveValues, &MCPSettings::setAllowSensitiveValues,
        QStringLiteral("Valori di chiavi con SECRET, TOKEN, PASSWORD, KEY, PRIVATE o CREDENTIAL: "
                       "se spento, gli agenti li vedono mascherati nei .env e nei log."));
    add(QStringLiteral("Chiedi conferma per le azioni a rischio"), "confirmControlSwitch",
        &MCPSettings::confirmControl, &MCPSettings::setConfirmControl,
        QStringLiteral("Avvio di un comando mai avviato da te o cambiato da un agente, Ferma "
                       "tutto. Aggiungere, modificare il comando o la cartella e rimuovere app, "
                       "ed eliminare variabili chiede sempre conferma."));
    // Runs after every add, because readSettings only touches switches already recorded in
    // m_permissions.
    readSettings();
}

void PermissionsSection::add(const QString& text, const char* objectName,
                             bool (MCPSettings::*read)() const,
                             std::expected<void, QString> (MCPSettings::*write)(bool),
                             const QString& explanation)
{
    auto* control = new SwitchCheckBox(text, SwitchCheckBox::Form::row, this);
    control->setObjectName(QLatin1String(objectName));
    addWidget(control);
    // An empty explanation adds no caption row.
    if (!explanation.isEmpty())
        addWidget(new CaptionLabel(explanation, this));
    // A click writes only its own setting. When the write fails, the error label shows why and
    // readSettings returns every switch to its stored value, so the clicked switch moves back.
    // After a success nothing is reread, since the switch already matches.
    connect(control, &QAbstractButton::clicked, this, [this, write](bool on) {
        MCPSettings settings;
        if (!m_writeError->report((settings.*write)(on)))
            readSettings();
    });
    // Only the getter is recorded; the setter lives only in the click handler's capture.
    m_permissions.append({control, read});
}

void PermissionsSection::readSettings()
{
    const MCPSettings settings;
    for (const Permission& permission : std::as_const(m_permissions))
        permission.control->setChecked((settings.*permission.read)());
}
