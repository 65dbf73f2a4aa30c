#pragma once

#include "ui/components/CaptionLabel.h"

#include <QPointer>
#include <QString>
#include <QTimer>

class ReadinessTracker;

// Where one app stands on its way to answering, beside its status: "in attesa di :5173, 4 s"
// (counting while it waits), "pronta in 2,3 s", or, past its bound, "non pronta dopo 180 s: …"
// in the warning colour. Hidden while the app does not run. It ticks only while it counts.
class ReadinessCaption : public CaptionLabel
{
    Q_OBJECT

public:
    ReadinessCaption(ReadinessTracker& tracker, QString appID, QWidget* parent = nullptr);

private:
    void refresh();

    QPointer<ReadinessTracker> m_tracker;
    QString m_appID;
    QTimer m_tick;
};
