#pragma once

#include "core/AppEntry.h"
#include "core/AppProcess.h"

#include <QWidget>

class AppMonogram;
class QHBoxLayout;
class QLabel;
class StatusBadge;

// The top of the detail pane: the app's monogram, its name, and under the name its status, its
// readiness, the port warning and its id.
class DetailHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int monogramSize = 64;

    explicit DetailHeader(QWidget* parent = nullptr);

    void setEntry(const AppEntry& entry);
    void setStatus(AppProcess::Status status);

    // Where the port warning goes, between the status and the id; the warning watches the port
    // itself.
    void setPortWarning(QWidget* warning);
    [[nodiscard]] QWidget* portWarning() const { return m_portWarning; }
    // Where the app's readiness goes, right after its status; it follows the app itself.
    void setReadiness(QWidget* readiness);

private:
    AppMonogram* m_monogram;
    QLabel* m_name;
    StatusBadge* m_badge;
    QLabel* m_id;
    QHBoxLayout* m_statusRow;
    QWidget* m_portWarning = nullptr;
};
