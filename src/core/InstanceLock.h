#pragma once

#include "core/InstanceLockError.h"
#include "core/Paths.h"
#include "core/UniqueFD.h"

#include <QString>

#include <expected>

// One copy of the program per data folder, with or without a session bus: an exclusive lock on a
// file in the data folder, held by whoever runs on it. The lock belongs to an open file
// description (an OFD lock), so the kernel lets it go however the holder ends, SIGKILL included,
// and no child process keeps it: the descriptor is close-on-exec and no other is ever opened on
// the file by the holder. The file records the holder's pid for the message of a second copy. It
// is never removed: a new file in its place would be a second lock.
class InstanceLock
{
public:
    InstanceLock(InstanceLock&&) noexcept = default;
    InstanceLock& operator=(InstanceLock&&) noexcept = default;

    // Takes the lock without waiting, creating the file and its folders when missing. Held until
    // the object goes or the process ends.
    [[nodiscard]] static std::expected<InstanceLock, InstanceLockError>
    acquire(const QString& filePath = Paths::instanceLockFile());
    // Whether a process holds the lock now. Only looks: a copy starting at the same moment never
    // finds it taken by someone who merely checked.
    [[nodiscard]] static bool isHeld(const QString& filePath = Paths::instanceLockFile());

    [[nodiscard]] const QString& filePath() const { return m_filePath; }

private:
    InstanceLock(QString filePath, UniqueFD file);

    QString m_filePath;
    UniqueFD m_file;
};
