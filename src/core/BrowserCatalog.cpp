#include "core/BrowserCatalog.h"

#include "core/GLibHandles.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

#include <algorithm>

#include <gio/gdesktopappinfo.h>

namespace {

constexpr auto webScheme = "x-scheme-handler/http";

GDesktopAppInfo* asDesktopAppInfo(GAppInfo* info)
{
    auto* instance = reinterpret_cast<GTypeInstance*>(info);
    if (!g_type_check_instance_is_a(instance, g_desktop_app_info_get_type()))
        return nullptr;
    return reinterpret_cast<GDesktopAppInfo*>(info);
}

GAppInfo* asAppInfo(GDesktopAppInfo* info)
{
    return reinterpret_cast<GAppInfo*>(info);
}

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// An entry without Exec can only be started through D-Bus activation; without either it
// cannot be started at all.
bool canLaunch(GDesktopAppInfo* info)
{
    const char* commandLine = g_app_info_get_commandline(asAppInfo(info));
    return (commandLine && *commandLine) || g_desktop_app_info_get_boolean(info, "DBusActivatable");
}

std::optional<Browser> browserFrom(GAppInfo* info)
{
    GDesktopAppInfo* desktopInfo = asDesktopAppInfo(info);
    if (!desktopInfo || !g_app_info_should_show(info) || !canLaunch(desktopInfo))
        return std::nullopt;
    QString id = fromUtf8(g_app_info_get_id(info));
    if (id.endsWith(QStringLiteral(".desktop")))
        id.chop(8);
    const QString path = QString::fromLocal8Bit(g_desktop_app_info_get_filename(desktopInfo));
    if (id.isEmpty() || path.isEmpty())
        return std::nullopt;
    QString name = fromUtf8(g_app_info_get_name(info));
    name.remove(QStringLiteral(".app"));
    return Browser{id, name, path};
}

// The C locale compares code points and ignores numeric mode; a file manager's order needs a
// real collation, so an unset locale sorts as English does.
QCollator fileManagerCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QString errorText(const GLibHandles::Error& error, const char* fallback)
{
    return error ? QString::fromUtf8(error->message) : QString::fromUtf8(fallback);
}

} // namespace

// Listens to the desktop's application database, which reloads the entries when a folder of
// them changes and then reports it on the main context (dispatched by Qt's event loop).
class BrowserCatalog::DatabaseWatch
{
public:
    explicit DatabaseWatch(BrowserCatalog* catalog)
        : m_monitor(g_app_info_monitor_get())
    {
        m_handler = g_signal_connect_data(m_monitor.get(), "changed",
                                          reinterpret_cast<GCallback>(&DatabaseWatch::changed),
                                          catalog, nullptr, GConnectFlags{});
    }
    ~DatabaseWatch() { g_signal_handler_disconnect(m_monitor.get(), m_handler); }
    DatabaseWatch(const DatabaseWatch&) = delete;
    DatabaseWatch& operator=(const DatabaseWatch&) = delete;

private:
    static void changed(GAppInfoMonitor*, gpointer catalog)
    {
        static_cast<BrowserCatalog*>(catalog)->refresh();
    }

    GLibHandles::Object<GAppInfoMonitor> m_monitor;
    gulong m_handler = 0;
};

BrowserCatalog::BrowserCatalog(QObject* parent)
    : QObject(parent)
{
    refresh();
    // After the first listing: the database reports changes only once it has been read.
    m_watch = std::make_unique<DatabaseWatch>(this);
}

BrowserCatalog::~BrowserCatalog() = default;

void BrowserCatalog::refresh()
{
    const GLibHandles::ObjectList infos(g_app_info_get_all_for_type(webScheme));
    QList<Browser> found;
    QSet<QString> seen;
    for (GList* item = infos.get(); item; item = item->next) {
        const auto browser = browserFrom(static_cast<GAppInfo*>(item->data));
        if (!browser || seen.contains(browser->id))
            continue;
        seen.insert(browser->id);
        found.append(*browser);
    }
    const QCollator collator = fileManagerCollator();
    std::stable_sort(found.begin(), found.end(), [&](const Browser& a, const Browser& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    if (found == m_browsers)
        return;
    m_browsers = std::move(found);
    Q_EMIT browsersChanged();
}

std::optional<Browser> BrowserCatalog::browser(const std::optional<QString>& id) const
{
    if (!id)
        return std::nullopt;
    const auto found = std::ranges::find(m_browsers, *id, &Browser::id);
    return found == m_browsers.end() ? std::nullopt : std::optional(*found);
}

QString BrowserCatalog::iconName(const Browser& browser)
{
    if (const auto cached = m_iconNames.constFind(browser.id); cached != m_iconNames.cend())
        return *cached;
    const GLibHandles::Object<GDesktopAppInfo> info(
        g_desktop_app_info_new_from_filename(browser.appPath.toLocal8Bit().constData()));
    if (!info)
        return {};
    QString name;
    if (GIcon* icon = g_app_info_get_icon(asAppInfo(info.get()))) {
        const GLibHandles::String text(g_icon_to_string(icon));
        name = fromUtf8(text.get());
    }
    m_iconNames.insert(browser.id, name);
    return name;
}

std::optional<Browser> BrowserCatalog::preferredBrowser(const AppEntry& app,
                                                        const QString& defaultBrowserBundleID) const
{
    if (app.browserBundleID && !app.browserBundleID->isEmpty()) {
        if (auto own = browser(app.browserBundleID))
            return own;
    }
    if (!defaultBrowserBundleID.isEmpty())
        return browser(defaultBrowserBundleID);
    return std::nullopt;
}

std::expected<void, QString> BrowserCatalog::open(const QUrl& url,
                                                  const std::optional<Browser>& browser) const
{
    // A relative reference could begin with "-" and reach the browser as an option; a scheme
    // always begins with a letter.
    if (!url.isValid() || url.isRelative())
        return std::unexpected(QStringLiteral("Not an absolute URL: %1").arg(url.toString()));
    const QByteArray uri = url.toString(QUrl::FullyEncoded).toUtf8();
    GError* rawError = nullptr;
    if (!browser) {
        const bool launched =
            g_app_info_launch_default_for_uri(uri.constData(), nullptr, &rawError);
        const GLibHandles::Error error(rawError);
        if (!launched)
            return std::unexpected(errorText(error, "No application opens this URL."));
        return {};
    }
    const GLibHandles::Object<GDesktopAppInfo> info(
        g_desktop_app_info_new_from_filename(browser->appPath.toLocal8Bit().constData()));
    if (!info)
        return std::unexpected(
            QStringLiteral("Cannot read the desktop entry %1.").arg(browser->appPath));
    GList uris{};
    uris.data = const_cast<char*>(uri.constData());
    const bool launched = g_app_info_launch_uris(asAppInfo(info.get()), &uris, nullptr, &rawError);
    const GLibHandles::Error error(rawError);
    if (!launched)
        return std::unexpected(errorText(error, "The browser could not be started."));
    return {};
}
