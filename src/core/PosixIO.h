#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <expected>
#include <optional>
#include <sys/types.h>

// The program's raw file I/O: writes that go on after short writes and signals, reads that go on
// after signals, and the one way a file is replaced so that it is always either the old or the
// new version, even after a crash. Safe on any thread.
namespace PosixIO {

// The system's text for an errno value.
[[nodiscard]] QString errorText(int error);

// Writes every byte, going on after short writes and EINTR. False on failure, errno set.
[[nodiscard]] bool writeAll(int fd, const char* data, std::size_t size);
[[nodiscard]] bool writeAll(int fd, const QByteArray& bytes);

// One read(2), repeated while a signal interrupts it: the count, 0 at the end, -1 with errno set.
[[nodiscard]] ssize_t readSome(int fd, char* buffer, std::size_t size);

// Reads until the end or until `limit` bytes are in; the error is the errno of the failed read.
// A descriptor opened without O_NONBLOCK on a pipe waits for its writer.
[[nodiscard]] std::expected<QByteArray, int> readUpTo(int fd, qsizetype limit);

// Creates a file that must not exist yet with `mode` from its first byte, writes the bytes and
// syncs them. The error is the errno (EEXIST: the name is taken); nothing is left behind then.
[[nodiscard]] std::expected<void, int> writeNewFile(const QString& path, const QByteArray& bytes,
                                                    mode_t mode);

// Why a replacement failed: the step, the errno, and the folder of the temporary file.
struct ReplaceError
{
    enum class Step
    {
        // Creating, writing, syncing or closing the temporary file.
        temporaryFile,
        // Giving the temporary file its mode.
        mode,
        // Renaming it over the target.
        rename
    };
    Step step = Step::temporaryFile;
    int error = 0;
    QString folder;

    bool operator==(const ReplaceError&) const = default;
};

// The permission bits of what the path names (through symbolic links), when it exists.
[[nodiscard]] std::optional<mode_t> existingMode(const QString& path);

// Replaces the file at `path` (a symbolic link there is replaced, not followed) with `bytes`: a
// temporary file ".<name>.brevant-<UUID>" in the same folder is created with `mode` from its
// first byte (none: 0666 less the umask, as for any new file), written, synced, renamed over
// the target, and the folder synced, so that a crash leaves the old or the new file whole and at
// worst the temporary file beside it. The folder must exist.
[[nodiscard]] std::expected<void, ReplaceError>
replaceAtomically(const QString& path, const QByteArray& bytes, std::optional<mode_t> mode);

} // namespace PosixIO
