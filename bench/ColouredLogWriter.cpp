// Writes coloured log lines at a steady rate, as a busy development server does: every 10 ms a
// hundredth of the lines of one second, each with a dim time stamp, a coloured level, a
// 256-colour component name and, on some lines, a true-colour value. With "long", every fourth
// line carries a request body of a few hundred characters and every 97th a token of 1500 without
// a space, as a server that logs payloads and stack traces does: lines a log view must wrap.
// Usage: coloured_log_writer <lines per second> <seconds> [long]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <unistd.h>

namespace {

bool writeAll(const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t done = write(1, data, left);
        if (done <= 0)
            return false;
        data += done;
        left -= static_cast<size_t>(done);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const long perSecond = argc > 1 ? std::atol(argv[1]) : 20000;
    const long seconds = argc > 2 ? std::atol(argv[2]) : 10;
    const bool longLines = argc > 3 && std::strcmp(argv[3], "long") == 0;
    const std::string token(1500, 'x');
    constexpr long ticksPerSecond = 100;
    const long perTick = perSecond / ticksPerSecond;
    static const char* const levels[] = {"\x1b[32mINFO\x1b[0m ", "\x1b[1;33mWARN\x1b[0m ",
                                         "\x1b[1;31mERROR\x1b[0m", "\x1b[36mDEBUG\x1b[0m"};
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    long line = 0;
    std::string buffer;
    for (long tick = 0; tick < seconds * ticksPerSecond; ++tick) {
        buffer.clear();
        for (long i = 0; i < perTick; ++i, ++line) {
            char text[256];
            const int size = std::snprintf(
                text, sizeof text,
                "\x1b[2m12:%02ld:%02ld.%03ld\x1b[22m %s \x1b[38;5;%ldm[worker-%ld]\x1b[39m "
                "request %ld handled in %ld ms%s\n",
                line / 60000 % 60, line / 1000 % 60, line % 1000, levels[line % 4], 75 + line % 6,
                line % 8, line, line % 97, line % 5 == 0 ? " \x1b[38;2;255;140;0mslow\x1b[0m" : "");
            buffer.append(text, static_cast<size_t>(size) - 1);
            if (longLines && line % 4 == 1) {
                for (long field = 0; field < 12; ++field) {
                    const int more =
                        std::snprintf(text, sizeof text, " field_%ld=\"value %ld of request %ld\"",
                                      field, field * 31 + line % 13, line);
                    buffer.append(text, static_cast<size_t>(more));
                }
            }
            if (longLines && line % 97 == 0)
                buffer.append(" token=").append(token);
            buffer.push_back('\n');
        }
        if (!writeAll(buffer))
            return 1;
        next.tv_nsec += 1000000000L / ticksPerSecond;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    return 0;
}
