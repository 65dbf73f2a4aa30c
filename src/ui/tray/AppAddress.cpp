#include "ui/tray/AppAddress.h"

#include "env/EnvDiscovery.h"
#include "env/EnvEditorRegistry.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

AppAddress::AppAddress(EnvEditorRegistry* envEditors, QObject* parent)
    : QObject(parent)
{
    if (envEditors)
        connect(envEditors, &EnvEditorRegistry::revisionChanged, this,
                [this] { static_cast<void>(resolve()); });
}

void AppAddress::setEntry(const AppEntry& entry)
{
    m_entry = entry;
    static_cast<void>(resolve());
}

QCoro::Task<> AppAddress::resolve()
{
    const quint64 number = ++m_resolving;
    if (!m_entry.url) {
        m_resolution.reset();
        Q_EMIT resolved();
        co_return;
    }
    const QPointer<AppAddress> self(this);
    // Reads the app's .env files: off the main thread. Awaited as a named value: g++ 12 may
    // destroy an awaited temporary twice.
    QFuture<std::optional<URLResolution>> resolving = QtConcurrent::run(&appURLResolution, m_entry);
    const std::optional<URLResolution> resolution = co_await resolving;
    if (!self || number != m_resolving)
        co_return;
    m_resolution = resolution;
    Q_EMIT resolved();
}
