#pragma once

#include "core/AppProcess.h"
#include "core/PortConflict.h"
#include "core/PortWatch.h"
#include "env/URLResolution.h"
#include "ui/components/PortWarningLabel.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class AppStore;
class ProcessManager;

// The watch behind one app's port warning. Each restart takes the app's status and address as
// they are now: an active app holds its own port and is not watched (its warning goes); an app
// without a local port is not watched either; otherwise its port is watched through the shared
// PortWatch, and every answer decides afresh who stands in the app's way. The port and the holder
// last found outlive restarts and stops, as a view shown again starts from them. Main thread only.
class PortWarningWatch : public QObject
{
    Q_OBJECT

public:
    PortWarningWatch(QString appID, PortWatch* portWatch, ProcessManager* processManager,
                     AppStore* store, QObject* parent = nullptr);

    [[nodiscard]] const QString& appID() const { return m_appID; }

    // Cancels the watch under way and starts another for the app's status and the resolution of
    // its address (none without a URL template).
    void restart(AppProcess::Status status, const std::optional<URLResolution>& resolution);
    // Cancels the watch under way (the view went off screen).
    void stop();
    [[nodiscard]] bool isWatching() const { return m_handle.isActive(); }

    [[nodiscard]] std::optional<quint16> port() const { return m_port; }
    [[nodiscard]] const std::optional<PortConflict>& conflict() const { return m_conflict; }
    // What the view shows: present while both a port and a holder are known.
    [[nodiscard]] std::optional<PortWarningLabel> label() const;

Q_SIGNALS:
    // The holder (or the port it holds) changed, so the label did.
    void labelChanged();

private:
    void found(const QList<PortOwner>& owners);
    void setConflict(std::optional<PortConflict> conflict);

    QString m_appID;
    QPointer<PortWatch> m_portWatch;
    QPointer<ProcessManager> m_processManager;
    QPointer<AppStore> m_store;
    std::optional<quint16> m_port;
    std::optional<PortConflict> m_conflict;
    PortWatch::Handle m_handle;
};
