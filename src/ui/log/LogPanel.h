#pragma once

#include <QWidget>

class AppProcess;
class LogModel;
class LogSearch;
class LogSearchBar;
class LogView;
class QAction;
class QLabel;
class QToolButton;
class StyledButton;
class SwitchCheckBox;

// An app's log: a header with the "Segui" switch, search and "Svuota", the search row when open,
// and the lines in a scrolling area of fixed height, with a hint while the log is empty. Ctrl+F
// anywhere in the panel's window opens the search while the panel is shown; following the end
// pauses while a match is shown.
class LogPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int areaHeight = 320;
    static constexpr qreal areaRadius = 10;

    explicit LogPanel(QWidget* parent = nullptr);
    ~LogPanel() override;

    // The log shown; none shows an empty log.
    void setProcess(AppProcess* process);
    [[nodiscard]] AppProcess* process() const;

    [[nodiscard]] bool followsOutput() const;
    void setFollowsOutput(bool follows);

    [[nodiscard]] LogModel& model() const { return *m_model; }
    [[nodiscard]] LogView& view() const { return *m_view; }
    [[nodiscard]] LogSearchBar& searchBar() const { return *m_searchBar; }
    [[nodiscard]] QAction& findAction() const { return *m_findAction; }

Q_SIGNALS:
    // "Svuota" was pressed: whoever owns the log empties it.
    void clearRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshEmptyState();
    void refreshFollowing();
    // The log's own colours, from the appearance.
    void restyleLog();

    LogModel* m_model;
    LogSearch* m_search;
    QWidget* m_area;
    LogView* m_view;
    LogSearchBar* m_searchBar;
    QLabel* m_empty;
    SwitchCheckBox* m_follow;
    QToolButton* m_find;
    StyledButton* m_clear;
    QAction* m_findAction;
    QMetaObject::Connection m_linesConnection;
};
