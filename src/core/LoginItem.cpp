#include "core/LoginItem.h"

#include "core/ApplicationID.h"
#include "core/GLibHandles.h"
#include "core/JSONFile.h"
#include "core/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

// An entry the desktop would start: present, readable as a desktop entry, and not Hidden.
bool entryIsActive(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    const GLibHandles::KeyFile keyFile(g_key_file_new());
    if (!g_key_file_load_from_file(keyFile.get(), QFile::encodeName(path).constData(),
                                   G_KEY_FILE_NONE, nullptr))
        return false;
    return !g_key_file_get_boolean(keyFile.get(), "Desktop Entry", "Hidden", nullptr);
}

} // namespace

LoginItem::LoginItem(QString executablePath, QObject* parent)
    : QObject(parent)
    , m_executablePath(std::move(executablePath))
    , m_status(readStatus())
{}

QString LoginItem::entryPath()
{
    return Paths::autostartFolder() + QLatin1Char('/') + ApplicationID::value()
           + QStringLiteral(".desktop");
}

QString LoginItem::execLine(const QString& executablePath)
{
    // Inside double quotes a backslash escapes ", `, $ and itself; "%" introduces a field code
    // everywhere; and the value as a whole is a string whose own escapes are read first.
    QString quoted;
    for (const QChar c : executablePath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        if (c == u'%')
            quoted += QLatin1Char('%');
        quoted += c;
    }
    QString line = QStringLiteral("\"");
    for (const QChar c : quoted) {
        if (c == u'\\')
            line += QStringLiteral("\\\\");
        else if (c == u'\n')
            line += QStringLiteral("\\n");
        else if (c == u'\t')
            line += QStringLiteral("\\t");
        else if (c == u'\r')
            line += QStringLiteral("\\r");
        else
            line += c;
    }
    return line + QStringLiteral("\" --background");
}

void LoginItem::setEnabled(bool on)
{
    setErrorMessage(on ? writeEntry() : removeEntry());
    refresh();
}

void LoginItem::refresh()
{
    const Status status = readStatus();
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

LoginItem::Status LoginItem::readStatus() const
{
    if (!isExecutableFile(m_executablePath))
        return Status::notFound;
    return entryIsActive(entryPath()) ? Status::enabled : Status::notRegistered;
}

std::optional<QString> LoginItem::writeEntry() const
{
    if (!isExecutableFile(m_executablePath)) {
        const int reason = QFileInfo::exists(m_executablePath) ? EACCES : ENOENT;
        return QStringLiteral("%1: %2").arg(m_executablePath, qt_error_string(reason));
    }
    const QString folder = Paths::autostartFolder();
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error)
        return QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(error.message()));

    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Orvane Deploy\n"
                                         "Exec=%1\n"
                                         "Icon=%2\n"
                                         "Terminal=false\n")
                              .arg(execLine(m_executablePath), ApplicationID::value());
    const QString path = entryPath();
    if (const auto written = JSONFile::writeAtomically(path, entry.toUtf8()); !written)
        return QStringLiteral("%1: %2").arg(path, written.error());
    return std::nullopt;
}

std::optional<QString> LoginItem::removeEntry() const
{
    QFile entry(entryPath());
    if (!entry.exists() || entry.remove())
        return std::nullopt;
    return QStringLiteral("%1: %2").arg(entry.fileName(), entry.errorString());
}

void LoginItem::setErrorMessage(std::optional<QString> message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}
