/*
 * Maps a call's outcome to its label and palette role, and formats its date with seconds so calls
 * seconds apart still read apart. sourceText joins the client and that date for the line under
 * each entry.
 */
#include "ui/settings/ActivityLook.h"

namespace ActivityLook {

QString outcomeText(MCPActivityLog::Outcome outcome)
{
    switch (outcome) {
    case MCPActivityLog::Outcome::succeeded:
        return QStringLiteral("Eseguito");
    case MCPActivityLog::Outcome::failed:
        return QStringLiteral("Errore");
    case MCPActivityLog::Outcome::denied:
        return QStringLiteral("Rifiutato");
    }
    // A value outside the three outcomes yields an empty label; the role below falls back to idle.
    return {};
}

PaletteRole outcomeRole(MCPActivityLog::Outcome outcome)
{
    switch (outcome) {
    case MCPActivityLog::Outcome::succeeded:
        return PaletteRole::running;
    case MCPActivityLog::Outcome::failed:
        return PaletteRole::stop;
    case MCPActivityLog::Outcome::denied:
        return PaletteRole::warning;
    }
    return PaletteRole::idle;
}

QString dateText(const QDateTime& date, const QLocale& locale)
{
    const QDateTime local = date.toLocalTime();
    // "HH:mm" becomes "HH:mm:ss" and "h:mm AP" becomes "h:mm:ss AP"; a format that already has
    // seconds, or has no "mm", is kept as it is.
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // The short form stops at the minutes; calls come seconds apart.
    if (!timeFormat.contains(QLatin1Char('s'))) {
        const qsizetype minutes = timeFormat.indexOf(QLatin1String("mm"));
        if (minutes >= 0)
            timeFormat.insert(minutes + 2, QStringLiteral(":ss"));
    }
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(local.time(), timeFormat);
}

QString sourceText(const MCPActivityLog::Entry& entry, const QLocale& locale)
{
    // The client, " · " and the date in the given locale.
    return entry.client + QStringLiteral(" · ") + dateText(entry.date, locale);
}

} // namespace ActivityLook
