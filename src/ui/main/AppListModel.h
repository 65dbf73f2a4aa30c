#pragma once

#include "core/AppEntry.h"
#include "core/AppProcess.h"
#include "env/URLResolution.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>

#include <optional>

class AppAddresses;
class AppStore;
class ProcessManager;

// The registered apps in registry order, each with its status and its address as AppAddresses
// works it out: a row has none until its address arrives, and none without a URL template. Main
// thread only.
class AppListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        IDRole = Qt::UserRole + 1,
        // AppEntry
        EntryRole,
        // AppProcess::Status
        StatusRole,
        // URLResolution, or an invalid value when there is none
        ResolutionRole
    };

    static constexpr auto mimeType = "application/x-orvane-app-ids";

    AppListModel(AppStore* store, ProcessManager* processManager, AppAddresses* addresses,
                 QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] Qt::DropActions supportedDropActions() const override;
    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // The row of an app, or -1.
    [[nodiscard]] int rowOf(const QString& appID) const;
    [[nodiscard]] std::optional<URLResolution> resolution(const QString& appID) const;
    // Whether any app is stopping now (its row shows a turning spinner).
    [[nodiscard]] bool hasStoppingApps() const { return m_stoppingCount > 0; }

    // The app ids a drag carries.
    [[nodiscard]] static QStringList appIDs(const QMimeData* data);

    // Whether the app's name or folder contains the text, both folded().
    [[nodiscard]] bool matches(int row, const QString& foldedText) const;

    // Text folded for matching: lower case by Unicode's folding, accents and other marks removed.
    [[nodiscard]] static QString folded(const QString& text);

Q_SIGNALS:
    void hasStoppingAppsChanged(bool hasStopping);

private:
    void reload();
    void watchProcesses();
    void statusChanged(const QString& appID);
    void recountStopping();
    void addressChanged(const QString& appID);

    QPointer<AppStore> m_store;
    QPointer<ProcessManager> m_processManager;
    QPointer<AppAddresses> m_addresses;
    QList<AppEntry> m_apps;
    // Each app's name and folder, folded.
    QList<std::pair<QString, QString>> m_searchTexts;
    QHash<QString, int> m_rows;
    QHash<QString, QPointer<AppProcess>> m_watched;
    int m_stoppingCount = 0;
};
