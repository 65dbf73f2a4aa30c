/*
 * Hands a file to the desktop through GLib's application launching and the session bus, with every
 * slow step off the main thread. openInTextEditor runs openWithTextEditor on a worker thread
 * through QtConcurrent. reveal first asks the file manager over D-Bus and, only when that call
 * gets no reply, runs openWithDefaultFor on the file's folder. Every failure comes back as the
 * unexpected side of the result, carrying GLib's message where GLib gave one.
 */
#include "ui/envedit/FileOpening.h"

#include "core/GLibHandles.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroFuture>

namespace {

// A file manager that takes longer than this to answer counts as none.
constexpr int fileManagerTimeoutMs = 5000;

// GLib may report a failure without filling the GError, so a null error falls back to the given
// sentence.
QString reason(GError* error, const char* otherwise)
{
    return error ? QString::fromUtf8(error->message) : QString::fromUtf8(otherwise);
}

std::expected<void, QString> openWithDefaultFor(const QString& path)
{
    // The path goes to GLib in the local file-name encoding, and the application is then chosen
    // from the file's URI, so a folder opens in whatever handles folders.
    const GLibHandles::Object<GFile> file(g_file_new_for_path(QFile::encodeName(path).constData()));
    const GLibHandles::String uri(g_file_get_uri(file.get()));
    GError* rawError = nullptr;
    const bool launched = g_app_info_launch_default_for_uri(uri.get(), nullptr, &rawError);
    const GLibHandles::Error error(rawError);
    if (!launched)
        return std::unexpected(reason(error.get(), "Nessuna applicazione apre questo file."));
    return {};
}

std::expected<void, QString> openWithTextEditor(const QString& path)
{
    const GLibHandles::Object<GAppInfo> editor(
        g_app_info_get_default_for_type("text/plain", FALSE));
    // With no application registered for plain text, the file's own default application is tried
    // through openWithDefaultFor.
    if (!editor)
        return openWithDefaultFor(path);
    const GLibHandles::Object<GFile> file(g_file_new_for_path(QFile::encodeName(path).constData()));
    // A one-element GList built in place; the braces zero it, so next and prev are null and
    // g_app_info_launch sees exactly one file.
    GList files{};
    files.data = file.get();
    GError* rawError = nullptr;
    const bool launched = g_app_info_launch(editor.get(), &files, nullptr, &rawError);
    const GLibHandles::Error error(rawError);
    if (!launched)
        return std::unexpected(reason(error.get(), "L'editor di testo non si è avviato."));
    return {};
}

} // namespace

namespace FileOpening {

QCoro::Task<std::expected<void, QString>> openInTextEditor(QString filePath)
{
    // filePath is taken by value so the coroutine's own copy outlives the caller while the worker
    // runs.
    co_return co_await QtConcurrent::run(&openWithTextEditor, filePath);
}

QCoro::Task<std::expected<void, QString>> reveal(QString filePath, QDBusConnection bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(fileManagerService), QString::fromLatin1(fileManagerPath),
        QString::fromLatin1(fileManagerService), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a string; here the list holds the single fully encoded
    // file URI and the string is left empty.
    call << QStringList{QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded)} << QString();
    // Waits at most fileManagerTimeoutMs (5 s); a timeout comes back as an error message, not a
    // reply.
    const QDBusMessage answer = co_await bus.asyncCall(call, fileManagerTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage)
        co_return std::expected<void, QString>{};
    // For example, /home/u/app/.env falls back to opening /home/u/app.
    const QString folder = QFileInfo(filePath).absolutePath();
    co_return co_await QtConcurrent::run(&openWithDefaultFor, folder);
}

} // namespace FileOpening
