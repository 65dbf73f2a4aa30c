#pragma once

#include "agents/MCPActivityLog.h"
#include "ui/style/Palette.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// How an agent's recorded call reads in the activity list.
namespace ActivityLook {

// "Eseguito", "Errore", "Rifiutato".
[[nodiscard]] QString outcomeText(MCPActivityLog::Outcome outcome);
[[nodiscard]] PaletteRole outcomeRole(MCPActivityLog::Outcome outcome);
// The date in the locale's short form and the time with its seconds, in local time.
[[nodiscard]] QString dateText(const QDateTime& date, const QLocale& locale = QLocale());
// The client, " · " and the date.
[[nodiscard]] QString sourceText(const MCPActivityLog::Entry& entry,
                                 const QLocale& locale = QLocale());

} // namespace ActivityLook
