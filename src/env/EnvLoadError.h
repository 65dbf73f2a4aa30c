#pragma once

#include "env/EnvEditError.h"
#include "env/EnvStoreError.h"

#include <variant>

// Why a .env file could not be loaded: it could not be read (EnvStoreError::readFailed), or its
// bytes are not UTF-8 (EnvEditError::notUTF8).
class EnvLoadError
{
public:
    EnvLoadError(EnvStoreError error)
        : m_error(std::move(error))
    {
    }
    EnvLoadError(EnvEditError error)
        : m_error(std::move(error))
    {
    }

    [[nodiscard]] const std::variant<EnvStoreError, EnvEditError>& error() const { return m_error; }
    [[nodiscard]] QString description() const
    {
        return std::visit([](const auto& error) { return error.description(); }, m_error);
    }

    bool operator==(const EnvLoadError&) const = default;

private:
    std::variant<EnvStoreError, EnvEditError> m_error;
};
