#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The bearer token of the agents' HTTP endpoint: 64 lower-case hex digits from 32 random bytes.
// It is kept in the Secret Service (service "Orvane Deploy MCP", key "http-token"). Without a
// Secret Service it goes to the file "http-token" in the private runtime folder, which lives in
// memory and disappears at logout, and never to a persistent file; without a runtime folder it is
// only kept by this object until the program quits.
//
// Every operation may be awaited past this object's end: it then completes with nothing (an
// empty token, which matches no request) and touches nothing of the object.
class HTTPToken : public QObject
{
    Q_OBJECT

public:
    enum class Storage
    {
        secretService,
        runtimeFile,
        memory
    };

    static constexpr const char* keychainService = "Orvane Deploy MCP";
    static constexpr const char* keychainKey = "http-token";
    static constexpr const char* runtimeFileName = "http-token";

    // `runtimeFolder` gives the fallback folder at each use; empty means there is none.
    explicit HTTPToken(std::function<QString()> runtimeFolder = {}, QObject* parent = nullptr);

    // The kept token: from the Secret Service, else the runtime file, else this object's memory.
    [[nodiscard]] QCoro::Task<std::optional<QString>> storedToken();
    // Creates a token and keeps it in the first place that takes it. Failures of the stores only
    // move it to the next place; the new token is returned in any case.
    [[nodiscard]] QCoro::Task<QString> newToken();
    // The stored token, or a new one when none is stored.
    [[nodiscard]] QCoro::Task<QString> currentToken();
    // The token requests are checked against, and the one this program hands out: the current
    // token, read from the stores once and then kept by this object until newToken() replaces it,
    // so that answering a request never waits on the Secret Service. Callers that come while the
    // first read is under way share it, so two first requests never make two tokens.
    [[nodiscard]] QCoro::Task<QString> activeToken();
    // The active token of `token`, or an empty one once it is gone.
    [[nodiscard]] static QCoro::Task<QString> activeTokenOf(QPointer<HTTPToken> token);

    // Where the token was last found or put; secretService until something says otherwise.
    [[nodiscard]] Storage storage() const { return m_storage; }
    [[nodiscard]] QString runtimeFilePath() const;

    // 32 bytes of the system's secure random source as 64 lower-case hex digits.
    [[nodiscard]] static QString generate();

Q_SIGNALS:
    void storageChanged(HTTPToken::Storage storage);

private:
    // Reads or makes the active token once, for every caller waiting on `settled`.
    QCoro::Task<> settle(std::shared_ptr<QPromise<QString>> settled);
    void setStorage(Storage storage);

    std::function<QString()> m_runtimeFolder;
    std::optional<QString> m_memory;
    std::optional<QString> m_active;
    // The first read of the active token while it is under way.
    std::optional<QFuture<QString>> m_settling;
    Storage m_storage = Storage::secretService;
};
