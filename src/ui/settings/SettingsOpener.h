#pragma once

#include "ui/settings/SettingsContext.h"

#include <QObject>
#include <QPointer>

class SettingsWindow;

// Opens the settings window, or brings forward the one already open: there is at most one.
class SettingsOpener : public QObject
{
    Q_OBJECT

public:
    explicit SettingsOpener(const SettingsContext& context, QObject* parent = nullptr);
    ~SettingsOpener() override;

    // The window, shown and active.
    SettingsWindow* open();
    // The open window; none while it is closed.
    [[nodiscard]] SettingsWindow* window() const;

private:
    SettingsContext m_context;
    QPointer<SettingsWindow> m_window;
};
