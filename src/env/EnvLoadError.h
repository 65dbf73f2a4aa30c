#pragma once

#include "env/EnvEditError.h"
#include "env/EnvStoreError.h"

#include <variant>

// Why a .env file could not be loaded or saved: the store failed (reading, writing, or a conflict
// with another program's change), or the document refused it (bytes that are not UTF-8 when
// loading; any refused edit when a save applies the pending changes).
class EnvLoadError
{
public:
    EnvLoadError(EnvStoreError error)
        : m_error(std::move(error))
    {}
    EnvLoadError(EnvEditError error)
        : m_error(std::move(error))
    {}

    [[nodiscard]] const std::variant<EnvStoreError, EnvEditError>& error() const { return m_error; }
    [[nodiscard]] QString description() const
    {
        return std::visit([](const auto& error) { return error.description(); }, m_error);
    }

    bool operator==(const EnvLoadError&) const = default;

private:
    std::variant<EnvStoreError, EnvEditError> m_error;
};

// A save fails for the same two kinds of reason as a load.
using EnvSaveError = EnvLoadError;
