// Writes lines of a given size to standard output as fast as the reader takes them, for a given
// time: an app that logs whole documents on one line. With "coloured", every line is green, so
// that the log keeps a styled copy of it beside the plain text.
// Usage: long_line_writer <bytes per line> <seconds> [coloured]
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc < 3)
        return 2;
    const long size = std::atol(argv[1]);
    const auto seconds = std::chrono::seconds(std::atol(argv[2]));
    const bool coloured = argc > 3 && std::strcmp(argv[3], "coloured") == 0;
    const std::string start = coloured ? "\x1b[32m" : "";
    const std::string end = coloured ? "\x1b[0m\n" : "\n";
    if (size < static_cast<long>(start.size() + end.size()) + 1)
        return 2;
    std::string line = start;
    for (long i = 0; static_cast<long>(line.size() + end.size()) < size; ++i)
        line += static_cast<char>('a' + i % 26);
    line += end;

    const auto deadline = std::chrono::steady_clock::now() + seconds;
    while (std::chrono::steady_clock::now() < deadline) {
        const char* data = line.data();
        size_t left = line.size();
        while (left > 0) {
            const ssize_t done = write(1, data, left);
            if (done <= 0)
                return 1;
            data += done;
            left -= static_cast<size_t>(done);
        }
    }
    return 0;
}
