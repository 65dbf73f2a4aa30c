#pragma once

#include "agents/MCPSettings.h"
#include "ui/settings/SettingsSection.h"

#include <QList>

#include <expected>

class SettingsErrorLabel;
class SwitchCheckBox;

// "Permessi": what agents may do beyond reading. Each switch only writes its setting; the agent
// service reads the settings at every call.
class PermissionsSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit PermissionsSection(SettingsErrorLabel* writeError, QWidget* parent = nullptr);

    // Shows the stored settings.
    void readSettings();

private:
    struct Permission
    {
        SwitchCheckBox* control;
        bool (MCPSettings::*read)() const;
    };

    void add(const QString& text, const char* objectName, bool (MCPSettings::*read)() const,
             std::expected<void, QString> (MCPSettings::*write)(bool),
             const QString& explanation = {});

    SettingsErrorLabel* m_writeError;
    QList<Permission> m_permissions;
};
