/*
 * Builds the general settings page: a browser section and a general section with the theme picker
 * and three switches, followed by a shared error label. Browser, menu bar and notification choices
 * are written through GeneralSettings, and the theme through AppTheme. When a write fails, the
 * error label reports it and the control is reset from the stored state. The login switch instead
 * drives a LoginItem and is redrawn only from that item's status and error, which are refreshed on
 * show and whenever the application becomes active.
 */
#include "ui/settings/GeneralSettingsView.h"

#include "core/GeneralSettings.h"
#include "core/LoginItem.h"
#include "ui/components/BrowserPicker.h"
#include "ui/components/CaptionLabel.h"
#include "ui/components/SegmentedPicker.h"
#include "ui/components/SwitchCheckBox.h"
#include "ui/settings/SettingsErrorLabel.h"
#include "ui/settings/SettingsSection.h"
#include "ui/style/AppTheme.h"

#include <QGuiApplication>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The themes in the order the picker shows them.
constexpr GeneralSettings::Theme themes[] = {
    GeneralSettings::Theme::system, GeneralSettings::Theme::light, GeneralSettings::Theme::dark};

int themeIndex(GeneralSettings::Theme theme)
{
    // Finds the picker position of a theme: dark gives 2, and a value not in the table falls back
    // to 0, the system entry.
    for (int index = 0; index < int(std::size(themes)); ++index) {
        if (themes[index] == theme)
            return index;
    }
    return 0;
}

} // namespace

// The login item is created with the running executable's path.
GeneralSettingsView::GeneralSettingsView(const SettingsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_loginItem(new LoginItem(QCoreApplication::applicationFilePath(), this))
    , m_writeError(new SettingsErrorLabel(this))
{
    setObjectName(QStringLiteral("generalSettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(18);
    layout->addWidget(buildBrowserSection());
    layout->addWidget(buildGeneralSection());
    layout->addWidget(m_writeError);
    layout->addStretch();

    connect(m_loginItem, &LoginItem::statusChanged, this, &GeneralSettingsView::showLoginItem);
    connect(m_loginItem, &LoginItem::errorMessageChanged, this,
            &GeneralSettingsView::showLoginItem);
    // An entry added or removed by hand shows up when the user comes back to the program.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    m_loginItem->refresh();
            });
    // Keeps the picker on the applied theme when the appearance changes from elsewhere.
    connect(m_context.theme, &AppTheme::appearanceChanged, this,
            [this] { m_theme->setCurrent(themeIndex(m_context.theme->theme())); });
    // Both run after the sections are built, since they fill m_browser, m_theme, the switches and
    // the login widgets.
    readSettings();
    showLoginItem();
}

QWidget* GeneralSettingsView::buildBrowserSection()
{
    auto* section = new SettingsSection(QStringLiteral("Browser"), this);
    m_browser = new BrowserPicker(m_context.browsers, QStringLiteral("Browser predefinito"),
                                  QStringLiteral("Predefinito di sistema"), section);
    m_browser->setObjectName(QStringLiteral("defaultBrowserPicker"));
    section->addRow(m_browser->title(), m_browser);
    auto* explanation = new CaptionLabel(
        QStringLiteral("Usato per aprire gli applicativi che non indicano un browser proprio."),
        section);
    section->addWidget(explanation);
    connect(m_browser, &BrowserPicker::selectionChanged, this, [this](const QString& id) {
        // On a failed write, the picker is reset from the stored setting rather than left on the
        // unsaved choice.
        if (!m_writeError->report(GeneralSettings().setDefaultBrowserBundleID(id)))
            readSettings();
    });
    return section;
}

QWidget* GeneralSettingsView::buildGeneralSection()
{
    auto* section = new SettingsSection(QStringLiteral("Generali"), this);
    m_theme = new SegmentedPicker(
        QStringLiteral("Tema"),
        {QStringLiteral("Sistema"), QStringLiteral("Chiaro"), QStringLiteral("Scuro")}, section);
    m_theme->setObjectName(QStringLiteral("themePicker"));
    section->addRow(QStringLiteral("Tema"), m_theme);
    connect(m_theme, &SegmentedPicker::chosen, this, [this](int index) {
        // The picker's index maps straight into themes, whose order matches the three labels: 0
        // system, 1 light, 2 dark. A failed write moves the picker back to the applied theme.
        if (!m_writeError->report(m_context.theme->setTheme(themes[index])))
            m_theme->setCurrent(themeIndex(m_context.theme->theme()));
    });

    m_login = new SwitchCheckBox(QStringLiteral("Avvia Orvane Deploy al login"),
                                 SwitchCheckBox::Form::row, section);
    m_login->setObjectName(QStringLiteral("loginItemSwitch"));
    section->addWidget(m_login);
    m_loginError = new CaptionLabel(QString(), section);
    m_loginError->setObjectName(QStringLiteral("loginItemError"));
    m_loginError->setRole(PaletteRole::stop);
    section->addWidget(m_loginError);
    connect(m_login, &QAbstractButton::clicked, this,
            [this](bool on) { m_loginItem->setEnabled(on); });

    m_menuBarExtra = new SwitchCheckBox(QStringLiteral("Mostra nella barra dei menu"),
                                        SwitchCheckBox::Form::row, section);
    m_menuBarExtra->setObjectName(QStringLiteral("menuBarExtraSwitch"));
    section->addWidget(m_menuBarExtra);
    connect(m_menuBarExtra, &QAbstractButton::clicked, this, [this](bool on) {
        if (!m_writeError->report(GeneralSettings().setShowsMenuBarExtra(on)))
            readSettings();
    });

    m_notifications = new SwitchCheckBox(QStringLiteral("Notifica quando un'app si interrompe"),
                                         SwitchCheckBox::Form::row, section);
    m_notifications->setObjectName(QStringLiteral("notificationsSwitch"));
    section->addWidget(m_notifications);
    connect(m_notifications, &QAbstractButton::clicked, this, [this](bool on) {
        if (!m_writeError->report(GeneralSettings().setNotifiesUnexpectedExits(on)))
            readSettings();
    });
    return section;
}

void GeneralSettingsView::showEvent(QShowEvent* event)
{
    readSettings();
    // The login item is refreshed as well, since its entry can change outside the program.
    m_loginItem->refresh();
    QWidget::showEvent(event);
}

// Login state is not read here; showLoginItem covers it.
void GeneralSettingsView::readSettings()
{
    const GeneralSettings settings;
    m_browser->setSelection(settings.defaultBrowserBundleID());
    // The theme comes from AppTheme rather than from GeneralSettings.
    m_theme->setCurrent(themeIndex(m_context.theme->theme()));
    m_menuBarExtra->setChecked(settings.showsMenuBarExtra());
    m_notifications->setChecked(settings.notifiesUnexpectedExits());
}

void GeneralSettingsView::showLoginItem()
{
    // A desktop never holds an autostart entry back for approval, so there is no approval hint.
    const LoginItem::Status status = m_loginItem->status();
    // Both an enabled entry and one awaiting approval show the switch as on.
    m_login->setChecked(status == LoginItem::Status::enabled
                        || status == LoginItem::Status::requiresApproval);
    const std::optional<QString>& error = m_loginItem->errorMessage();
    m_loginError->setText(error.value_or(QString()));
    // The error caption is hidden whenever the login item reports no error.
    m_loginError->setVisible(error.has_value());
}
