#pragma once

#include "core/AppEntry.h"
#include "env/URLResolution.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

class EnvEditorRegistry;

// One app's address as its .env files make it now, for the tray's panel row and its menu: worked
// out off the main thread, again after every .env save through the editor or by an agent. A result
// for an older entry or revision never lands.
class AppAddress : public QObject
{
    Q_OBJECT

public:
    explicit AppAddress(EnvEditorRegistry* envEditors, QObject* parent = nullptr);

    // The app whose address to follow; worked out at once.
    void setEntry(const AppEntry& entry);
    // None without an address template, or until it is worked out.
    [[nodiscard]] const std::optional<URLResolution>& resolution() const { return m_resolution; }

Q_SIGNALS:
    // The resolution was worked out (again).
    void resolved();

private:
    QCoro::Task<> resolve();

    AppEntry m_entry;
    std::optional<URLResolution> m_resolution;
    quint64 m_resolving = 0;
};
