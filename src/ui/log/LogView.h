#pragma once

#include <QListView>

class LogLineDelegate;
class LogModel;
class LogSearch;
class QAction;

// The list of a log's lines, each wrapped within the view's width, so that nothing needs a
// sideways scroll. It follows the end while asked to and nothing pauses it; otherwise it keeps the
// lines the user looks at in place while older lines leave from the top, and keeps the top line
// in place when a change of width wraps the lines again. Lines are selected as whole rows and
// copied as plain text, as they arrived.
class LogView : public QListView
{
    Q_OBJECT

public:
    LogView(LogModel& model, LogSearch& search, QWidget* parent = nullptr);

    [[nodiscard]] LogLineDelegate& lineDelegate() const { return *m_delegate; }
    [[nodiscard]] QAction& copyAction() const { return *m_copyAction; }

    // Keep the last line in sight whenever lines arrive.
    void setFollowsOutput(bool follows);
    [[nodiscard]] bool followsOutput() const { return m_follows; }
    // Following waits while this is on (a search shows a match), and resumes after.
    void setFollowPaused(bool paused);
    [[nodiscard]] bool isFollowing() const { return m_follows && !m_followPaused; }

    // The selected lines, oldest first, as plain text without colours, one per line.
    [[nodiscard]] QString selectedText() const;
    void copySelection() const;

    // Brings the visual line of the search's current match to the middle of the view.
    void showCurrentMatch();

Q_SIGNALS:
    // The user scrolled back from the end (wheel, scroll bar or keys).
    void scrolledAwayByUser();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void afterRowsRemoved(int first);
    void afterRowsInserted();
    // Wraps the lines again when the width for them changed.
    void rewrap();
    void restyleScrollBars();

    LogModel& m_model;
    LogSearch& m_search;
    LogLineDelegate* m_delegate = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    bool m_follows = true;
    bool m_followPaused = false;
    // The height of the rows about to leave from the top.
    int m_removedHeight = 0;
};
