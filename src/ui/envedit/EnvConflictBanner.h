#pragma once

#include <QWidget>

class CaptionLabel;
class StyledButton;

// Shown while another program's change waits behind the user's unsaved edits: says so, and
// offers to reload the file, dropping the edits.
class EnvConflictBanner : public QWidget
{
    Q_OBJECT

public:
    explicit EnvConflictBanner(QWidget* parent = nullptr);

    [[nodiscard]] CaptionLabel& notice() const { return *m_notice; }
    [[nodiscard]] StyledButton& reloadButton() const { return *m_reload; }

Q_SIGNALS:
    void reloadRequested();

private:
    CaptionLabel* m_notice;
    StyledButton* m_reload;
};
