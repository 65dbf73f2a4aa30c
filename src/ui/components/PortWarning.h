#pragma once

#include "core/AppProcess.h"
#include "env/URLResolution.h"
#include "ui/UIContext.h"
#include "ui/components/PortWarningLabel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class PortWarningWatch;
class ScreenPresence;

// One app's port warning as a view: the amber triangle, with "Porta … occupata da …" beside it
// when it shows text (the detail header), present only while another process listens on the app's
// port; otherwise the view hides itself. It watches the port itself, through the context's shared
// PortWatch, while the widget it is placed in is on screen, and starts again at once whenever the
// app's status or its address (AppAddresses) changes.
class PortWarning : public QWidget
{
    Q_OBJECT

public:
    static constexpr int gap = 4;

    PortWarning(const UIContext& context, QString appID, bool showsText, QWidget* parent = nullptr);
    ~PortWarning() override;

    [[nodiscard]] std::optional<PortWarningLabel> label() const;
    [[nodiscard]] bool isWatching() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void labelChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the watch depends on; any change starts it again.
    struct Trigger
    {
        AppProcess::Status status;
        std::optional<URLResolution> address;
        bool operator==(const Trigger&) const = default;
    };

    [[nodiscard]] Trigger currentTrigger() const;
    void triggerMayHaveChanged();
    void presenceChanged(bool onScreen);
    void showLabel();

    UIContext m_context;
    QString m_appID;
    bool m_showsText;
    QPointer<AppProcess> m_process;
    PortWarningWatch* m_watch;
    ScreenPresence* m_presence;
    std::optional<Trigger> m_trigger;
};
