#pragma once

#include "ui/settings/SettingsContext.h"

#include <QPointer>
#include <QWidget>

class BrowserPicker;
class CaptionLabel;
class LoginItem;
class SegmentedPicker;
class SettingsErrorLabel;
class SwitchCheckBox;

// The "Generali" tab: the default browser, the appearance, starting at login, the tray icon and
// the notification of apps that stop on their own. Every control writes its setting at once.
class GeneralSettingsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 460;

    explicit GeneralSettingsView(const SettingsContext& context, QWidget* parent = nullptr);

    [[nodiscard]] LoginItem& loginItem() const { return *m_loginItem; }

protected:
    // The settings and the login item are read again: they may have changed meanwhile.
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] QWidget* buildBrowserSection();
    [[nodiscard]] QWidget* buildGeneralSection();
    void readSettings();
    void showLoginItem();

    SettingsContext m_context;
    LoginItem* m_loginItem;
    BrowserPicker* m_browser = nullptr;
    SegmentedPicker* m_theme = nullptr;
    SwitchCheckBox* m_login = nullptr;
    CaptionLabel* m_loginError = nullptr;
    SwitchCheckBox* m_menuBarExtra = nullptr;
    SwitchCheckBox* m_notifications = nullptr;
    SettingsErrorLabel* m_writeError;
};
