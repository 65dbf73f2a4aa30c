#pragma once

#include <QPointer>
#include <QWidget>

class AppStore;
class Card;
class OrphanList;
class OrphanMonitor;
class QLabel;
class ProgressSpinner;
class StyledButton;

// The banner at the top of the main window while process groups of an earlier run are still
// alive: how many there are, one line each, and the two things the user can do with them, stop
// them ("Arresta", with 5 seconds of grace) or leave them running and forget them ("Ignora"). It
// shows itself only while there are orphans.
class OrphanBanner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int stopGraceMs = 5000;

    OrphanBanner(OrphanMonitor* monitor, AppStore* store, QWidget* parent = nullptr);

    // "1 app avviata in una sessione precedente è ancora in esecuzione", or for several "3 app
    // avviate in una sessione precedente sono ancora in esecuzione".
    [[nodiscard]] static QString title(qsizetype count);

private:
    void refresh();
    void restyleIcon();

    QPointer<OrphanMonitor> m_monitor;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_explanation;
    ProgressSpinner* m_spinner;
    StyledButton* m_forget;
    StyledButton* m_stop;
    OrphanList* m_list;
};
