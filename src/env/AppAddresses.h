#pragma once

#include "core/AppEntry.h"
#include "env/URLResolution.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class AppProcess;
class AppStore;
class EnvEditorRegistry;
class ProcessManager;

// The address of every registered app, its URL template resolved against its .env files, for
// every place that shows one: the list's rows, the detail pane, the tray and the port warnings.
// One object for the program, so that the files are read once for each change rather than once
// for each view, and every view shows the same address.
//
// An app's address is worked out again when its entry, its status (starting an app is when an
// edit made outside the program should show) or the .env editors' revision changes. Every app is
// followed, not only the ones on screen: the list shows them all. The files are read off the main
// thread, one batch at a time; whatever changes while a batch runs waits for the next one, so a
// burst of saves costs two batches at most. A result worked out before its app's latest change
// never lands. Main thread only.
class AppAddresses : public QObject
{
    Q_OBJECT

public:
    AppAddresses(AppStore* store, EnvEditorRegistry* envEditors, ProcessManager* processManager,
                 QObject* parent = nullptr);

    // The app's address as last worked out, until a newer one arrives; none without a URL
    // template and for an app that is not registered. None for an app with a template means that
    // its address is still being worked out for the first time (the detail shows a spinner).
    [[nodiscard]] std::optional<URLResolution> address(const QString& appID) const;
    // Whether every address answers for the apps, their statuses and the .env editors' revision as
    // they are now (tests and benchmarks wait for it).
    [[nodiscard]] bool isSettled() const;

Q_SIGNALS:
    // address(appID) is different now; also when the app was removed.
    void addressChanged(const QString& appID);

private:
    struct Record
    {
        AppEntry entry;
        QPointer<AppProcess> process;
        std::optional<URLResolution> address;
        // Counts the changes that call for working the address out again; `resolved` is the
        // change the address answers for.
        quint64 wanted = 0;
        quint64 resolved = 0;
    };
    struct Request
    {
        QString appID;
        AppEntry entry;
        quint64 wanted = 0;
    };

    void followStore();
    // Returns whether the address changed at once (an app without a template has none).
    [[nodiscard]] bool invalidate(Record& record);
    void invalidate(const QString& appID);
    void invalidateAll();
    void schedule();
    void startBatch();
    QCoro::Task<> resolve(QList<Request> requests);

    QPointer<AppStore> m_store;
    QPointer<ProcessManager> m_processManager;
    QHash<QString, Record> m_records;
    bool m_scheduled = false;
    bool m_resolving = false;
};
