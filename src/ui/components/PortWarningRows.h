#pragma once

#include "core/AppProcess.h"
#include "env/URLResolution.h"
#include "ui/components/PortWarningLabel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class AppStore;
class PortWarningWatch;
class PortWatch;
class ProcessManager;

// The port warnings of a list's rows, which paint them: one watch per app, all sharing the
// PortWatch's searches, going only while the list is on screen. Whoever knows the rows tells it
// each app's status and address whenever either changes.
class PortWarningRows : public QObject
{
    Q_OBJECT

public:
    PortWarningRows(PortWatch* portWatch, ProcessManager* processManager, AppStore* store,
                    QObject* parent = nullptr);

    // Whether the rows are on screen: watching restarts every row's watch, not watching stops them.
    void setWatching(bool watching);
    [[nodiscard]] bool isWatching() const { return m_watching; }

    // The app's status and the resolution of its address (none without a URL template) as they
    // are now: its watch starts again.
    void update(const QString& appID, AppProcess::Status status,
                const std::optional<URLResolution>& resolution);
    // Drops the rows of apps that are gone.
    void retain(const QSet<QString>& appIDs);

    [[nodiscard]] std::optional<PortWarningLabel> label(const QString& appID) const;

Q_SIGNALS:
    void labelChanged(const QString& appID);

private:
    struct Row
    {
        PortWarningWatch* watch = nullptr;
        AppProcess::Status status;
        std::optional<URLResolution> resolution;
    };

    QPointer<PortWatch> m_portWatch;
    QPointer<ProcessManager> m_processManager;
    QPointer<AppStore> m_store;
    QHash<QString, Row> m_rows;
    bool m_watching = false;
};
