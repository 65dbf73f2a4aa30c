#pragma once

#include <QHashFunctions>
#include <QString>

// An installed application that can open web addresses, as the desktop describes it.
struct Browser
{
    // The desktop file id without ".desktop" (e.g. "firefox-esr", "org.chromium.Chromium"): what
    // AppEntry::browserBundleID and the setting defaultBrowserBundleID store.
    QString id;
    // The entry's localized Name, with every ".app" removed.
    QString name;
    // Absolute path of the desktop entry the browser was found in.
    QString appPath;

    bool operator==(const Browser&) const = default;
};

inline size_t qHash(const Browser& browser, size_t seed = 0) noexcept
{
    return qHashMulti(seed, browser.id, browser.name, browser.appPath);
}
