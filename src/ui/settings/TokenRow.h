#pragma once

#include "agents/http/HTTPToken.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class CaptionLabel;
class QToolButton;
class StyledButton;

// The HTTP token as the settings show it: hidden behind dots until revealed, copied as plain
// text, replaced at once by "Rigenera". Under it, where the token is kept. The token is read (or
// created) when the row is first shown, so that a settings window whose HTTP access is off never
// wakes the keyring.
class TokenRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int hiddenLength = 16;

    // The token stays the application's.
    explicit TokenRow(HTTPToken* token, QWidget* parent = nullptr);

    // None until loaded.
    [[nodiscard]] const std::optional<QString>& token() const { return m_shown; }
    [[nodiscard]] bool showsToken() const { return m_showsToken; }

    [[nodiscard]] static QString storageText(HTTPToken::Storage storage,
                                             const QString& runtimeFilePath);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the token the listener accepts, creating one when none is kept.
    QCoro::Task<> load();
    QCoro::Task<> regenerate();
    void setShowsToken(bool shows);
    void display(const QString& token);
    void showStorage();

    QPointer<HTTPToken> m_httpToken;
    std::optional<QString> m_shown;
    bool m_showsToken = false;
    bool m_loading = false;
    CaptionLabel* m_text;
    QToolButton* m_reveal;
    StyledButton* m_copy;
    StyledButton* m_regenerate;
    CaptionLabel* m_storage;
};
