#pragma once

// Sole owner of one file descriptor: closes it when it goes away. Move-only.
class UniqueFD
{
public:
    UniqueFD() = default;
    explicit UniqueFD(int fd) noexcept
        : m_fd(fd)
    {}
    ~UniqueFD() { reset(); }

    UniqueFD(UniqueFD&& other) noexcept
        : m_fd(other.release())
    {}
    UniqueFD& operator=(UniqueFD&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFD(const UniqueFD&) = delete;
    UniqueFD& operator=(const UniqueFD&) = delete;

    [[nodiscard]] int get() const noexcept { return m_fd; }
    [[nodiscard]] explicit operator bool() const noexcept { return m_fd >= 0; }
    [[nodiscard]] int release() noexcept
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes the current descriptor (if any) and takes the given one.
    void reset(int fd = -1) noexcept;

private:
    int m_fd = -1;
};
