#pragma once

#include "ui/settings/SettingsSection.h"

#include <QPointer>
#include <QStringList>

class ActivityLogModel;
class CaptionLabel;
class MCPActivityLog;
class QComboBox;
class QListView;

// "Registro attività": what agents did, newest first, filtered by client, and "Svuota".
class ActivitySection : public SettingsSection
{
    Q_OBJECT

public:
    static constexpr int listHeight = 200;

    explicit ActivitySection(MCPActivityLog* log, QWidget* parent = nullptr);

    [[nodiscard]] ActivityLogModel* model() const { return m_model; }

private:
    // The filter's clients follow the log; a client that left the log is no longer a filter.
    void followLog();

    QPointer<MCPActivityLog> m_log;
    ActivityLogModel* m_model;
    CaptionLabel* m_empty;
    QWidget* m_controls;
    QComboBox* m_filter;
    QListView* m_list;
    QStringList m_clients;
};
