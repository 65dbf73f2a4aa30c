#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <optional>

// Whether the program starts at login, kept as an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<application id>.desktop) that runs the program with
// --background.
class LoginItem : public QObject
{
    Q_OBJECT

public:
    enum class Status
    {
        notRegistered,
        enabled,
        // Kept for the settings' sake: a desktop never asks to approve an autostart entry.
        requiresApproval,
        // The program's executable cannot be located, so there is nothing to start.
        notFound,
    };
    Q_ENUM(Status)

    // The status is read at once. The executable is the running program's unless a test names
    // another.
    explicit LoginItem(QString executablePath = QCoreApplication::applicationFilePath(),
                       QObject* parent = nullptr);

    [[nodiscard]] Status status() const { return m_status; }
    // The system's reason for the last failed change; none after a successful one.
    [[nodiscard]] const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    // Writes or removes the autostart entry, then re-reads the status.
    void setEnabled(bool on);
    // Re-reads the status; statusChanged only when it differs.
    void refresh();

    // Where the autostart entry lives in the current environment.
    [[nodiscard]] static QString entryPath();
    // The Exec value that starts this executable in the background: the path quoted and escaped
    // so that any character in it reaches the program unchanged.
    [[nodiscard]] static QString execLine(const QString& executablePath);

Q_SIGNALS:
    void statusChanged();
    void errorMessageChanged();

private:
    [[nodiscard]] Status readStatus() const;
    [[nodiscard]] std::optional<QString> writeEntry() const;
    [[nodiscard]] std::optional<QString> removeEntry() const;
    void setErrorMessage(std::optional<QString> message);

    QString m_executablePath;
    Status m_status = Status::notRegistered;
    std::optional<QString> m_errorMessage;
};
