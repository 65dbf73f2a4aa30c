#pragma once

#include "core/AppEntry.h"
#include "core/Browser.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <expected>
#include <memory>
#include <optional>

// The installed applications that open web addresses, from the desktop entries that declare
// x-scheme-handler/http. The list is rebuilt at construction, on refresh() (the application
// layer calls it whenever the program becomes active) and whenever the desktop's application
// database reports a change, so a browser installed meanwhile shows up on its own.
class BrowserCatalog : public QObject
{
    Q_OBJECT

public:
    explicit BrowserCatalog(QObject* parent = nullptr);
    ~BrowserCatalog() override;

    // Sorted by name the way a file manager sorts: case-insensitive, numbers by value.
    [[nodiscard]] const QList<Browser>& browsers() const { return m_browsers; }

    // Rebuilds the list; browsersChanged only when it differs from the previous one.
    void refresh();

    // The listed browser with exactly this id; none for no id.
    [[nodiscard]] std::optional<Browser> browser(const std::optional<QString>& id) const;

    // The entry's Icon value (a theme icon name or an absolute file), kept per browser id for
    // the life of the catalogue; empty when the entry names none. Turning it into a picture is
    // the user interface's business (an icon theme lookup at 16x16).
    [[nodiscard]] QString iconName(const Browser& browser);

    // The app's own browser when installed, else the default browser of the settings when
    // installed, else none: the desktop's default handler.
    [[nodiscard]] std::optional<Browser>
    preferredBrowser(const AppEntry& app, const QString& defaultBrowserBundleID) const;

    // Opens an absolute URL with the browser's desktop entry, or with the desktop's default
    // handler for its scheme when there is none. The URL reaches the browser as one argument,
    // never through a shell. The error is the system's reason.
    [[nodiscard]] std::expected<void, QString> open(const QUrl& url,
                                                    const std::optional<Browser>& browser) const;

Q_SIGNALS:
    void browsersChanged();

private:
    class DatabaseWatch;

    QList<Browser> m_browsers;
    QHash<QString, QString> m_iconNames;
    std::unique_ptr<DatabaseWatch> m_watch;
};
