#include "agents/http/HTTPToken.h"

#include "agents/http/RuntimeSecretFile.h"
#include "core/Paths.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <array>
#include <qt6keychain/keychain.h>

namespace {

// Runs a keychain job to its end; true when it succeeded. A job only starts from the event loop,
// so its finished signal cannot come before the wait below is in place.
QCoro::Task<bool> run(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setKey(QString::fromLatin1(HTTPToken::keychainKey));
    job.start();
    auto finished = qCoro(&job, &QKeychain::Job::finished);
    co_await finished;
    co_return job.error() == QKeychain::NoError;
}

std::optional<QString> decodeToken(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString token = decoder.decode(bytes);
    if (decoder.hasError() || token.isEmpty())
        return std::nullopt;
    return token;
}

QString service()
{
    return QString::fromLatin1(HTTPToken::keychainService);
}

QCoro::Task<std::optional<QString>> readFromSecretService()
{
    QKeychain::ReadPasswordJob read(service());
    const bool found = co_await run(read);
    if (!found)
        co_return std::nullopt;
    co_return decodeToken(read.binaryData());
}

// Replaces the Secret Service's item; true when the new one is there.
QCoro::Task<bool> writeToSecretService(QString token)
{
    QKeychain::DeletePasswordJob remove(service());
    co_await run(remove);
    QKeychain::WritePasswordJob write(service());
    write.setBinaryData(token.toUtf8());
    co_return co_await run(write);
}

} // namespace

HTTPToken::HTTPToken(std::function<QString()> runtimeFolder, QObject* parent)
    : QObject(parent)
    , m_runtimeFolder(runtimeFolder ? std::move(runtimeFolder) : &Paths::runtimeFolder)
{}

QString HTTPToken::runtimeFilePath() const
{
    const QString folder = m_runtimeFolder();
    return folder.isEmpty() ? QString()
                            : folder + QLatin1Char('/') + QLatin1String(runtimeFileName);
}

QString HTTPToken::generate()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof words);
    return QString::fromLatin1(bytes.toHex());
}

QCoro::Task<std::optional<QString>> HTTPToken::storedToken()
{
    const QPointer<HTTPToken> self(this);
    std::optional<QString> kept = co_await readFromSecretService();
    if (!self)
        co_return std::nullopt;
    if (kept) {
        setStorage(Storage::secretService);
        co_return kept;
    }
    const QString file = runtimeFilePath();
    if (!file.isEmpty()) {
        if (auto bytes = RuntimeSecretFile::read(file)) {
            if (auto token = decodeToken(*bytes)) {
                setStorage(Storage::runtimeFile);
                co_return token;
            }
        }
    }
    if (m_memory) {
        setStorage(Storage::memory);
        co_return std::optional<QString>(m_memory);
    }
    co_return std::nullopt;
}

QCoro::Task<QString> HTTPToken::newToken()
{
    const QString token = generate();
    m_memory = token;
    m_active = token;

    const QPointer<HTTPToken> self(this);
    const bool inSecretService = co_await writeToSecretService(token);
    if (!self)
        co_return QString();
    const QString file = runtimeFilePath();
    if (inSecretService) {
        // No second copy of the secret outside the Secret Service.
        if (!file.isEmpty())
            RuntimeSecretFile::remove(file);
        setStorage(Storage::secretService);
    } else if (!file.isEmpty() && RuntimeSecretFile::write(file, token.toUtf8())) {
        setStorage(Storage::runtimeFile);
    } else {
        setStorage(Storage::memory);
    }
    co_return QString(token);
}

QCoro::Task<QString> HTTPToken::currentToken()
{
    const QPointer<HTTPToken> self(this);
    const std::optional<QString> stored = co_await storedToken();
    if (stored)
        co_return QString(*stored);
    if (!self)
        co_return QString();
    co_return co_await newToken();
}

QCoro::Task<QString> HTTPToken::activeToken()
{
    if (m_active)
        co_return QString(*m_active);
    // A copy of the shared future: the wait must not depend on this object, which may be gone
    // when it ends.
    QFuture<QString> settling;
    if (m_settling) {
        settling = *m_settling;
    } else {
        auto settled = std::make_shared<QPromise<QString>>();
        settled->start();
        settling = settled->future();
        m_settling = settling;
        settle(std::move(settled));
    }
    co_return co_await settling;
}

QCoro::Task<> HTTPToken::settle(std::shared_ptr<QPromise<QString>> settled)
{
    const QPointer<HTTPToken> self(this);
    QString token = co_await currentToken();
    if (self) {
        // A newToken() that finished meanwhile wins over what was read before it.
        if (!self->m_active)
            self->m_active = token;
        token = *self->m_active;
        self->m_settling.reset();
    } else {
        token.clear();
    }
    settled->addResult(token);
    settled->finish();
}

QCoro::Task<QString> HTTPToken::activeTokenOf(QPointer<HTTPToken> token)
{
    if (!token)
        co_return QString(); // matches no request
    co_return co_await token->activeToken();
}

void HTTPToken::setStorage(Storage storage)
{
    if (m_storage == storage)
        return;
    m_storage = storage;
    Q_EMIT storageChanged(storage);
}
