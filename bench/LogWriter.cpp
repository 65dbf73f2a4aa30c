// Writes the given number of 80-byte lines (79 characters and a newline) to standard output in
// large writes, so that the reading side's cost is what a benchmark measures.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

int main(int argc, char* argv[])
{
    const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    constexpr int lineSize = 80;
    constexpr int perWrite = 819; // about 64 KiB per write
    char buffer[lineSize * perWrite];
    for (int i = 0; i < perWrite; ++i) {
        std::memset(buffer + i * lineSize, 'a' + i % 26, lineSize - 1);
        buffer[i * lineSize + lineSize - 1] = '\n';
    }
    for (long written = 0; written < lines;) {
        const long count = lines - written < perWrite ? lines - written : perWrite;
        const char* data = buffer;
        size_t left = static_cast<size_t>(count) * lineSize;
        while (left > 0) {
            const ssize_t done = write(1, data, left);
            if (done <= 0)
                return 1;
            data += done;
            left -= static_cast<size_t>(done);
        }
        written += count;
    }
    return 0;
}
