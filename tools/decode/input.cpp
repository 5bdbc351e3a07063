// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/input.h"

#include "tools/decode/hex_tokens.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace kx::tools {

// fd_ is always the descriptor that is read; owned_ is empty for standard input, so only a file's
// descriptor is held by this object.
InputFile::InputFile(link::UniqueFd owned, int fd, std::string name)
    : owned_(std::move(owned)), fd_(fd), name_(std::move(name))
{
}

std::variant<InputFile, std::string> InputFile::open(const std::string &path)
{
    if (path.empty() || path == "-")
        return InputFile(link::UniqueFd(), STDIN_FILENO, "standard input");
    // O_CLOEXEC keeps the descriptor out of any program this process starts.
    link::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return path + ": " + std::strerror(errno);
    // The raw descriptor is read before fd is moved into the argument list, because argument
    // evaluation order is unspecified and get() on a moved-from handle would not give it.
    const int raw = fd.get();
    return InputFile(std::move(fd), raw, path);
}

long InputFile::readSome(char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size);
        // Only EINTR is retried. End of input and every other error return at once, and errno is
        // left for failure().
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// Reads errno at call time, so it must follow the failing read with no call in between.
std::string InputFile::failure() const { return name_ + ": " + std::strerror(errno); }

std::optional<std::string> InputFile::readUpTo(std::string &text, std::size_t count)
{
    // The target counts from the current size, so bytes already in TEXT stay: holding 3 with COUNT
    // 5, reading stops at 8.
    const std::size_t wanted = text.size() + count;
    while (text.size() < wanted) {
        char buffer[256];
        // Each read asks only for the bytes still missing, so nothing past COUNT is taken from the
        // input.
        const long got = readSome(buffer, std::min(sizeof buffer, wanted - text.size()));
        if (got < 0)
            return failure();
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return std::nullopt;
}

std::optional<std::string>
InputFile::readAll(const std::function<std::optional<std::string>(std::string_view)> &consume)
{
    // The 64 KiB stack buffer is reused, so the view handed to CONSUME is valid only until the
    // next read.
    char buffer[65536];
    for (;;) {
        const long got = readSome(buffer, sizeof buffer);
        if (got < 0)
            return failure();
        if (got == 0)
            return std::nullopt;
        if (std::optional<std::string> error = consume(std::string_view(buffer, static_cast<std::size_t>(got))))
            return error;
    }
}

// lseek returns the new offset, so success is exactly 0; pipes and terminals fail with -1.
bool InputFile::rewind() { return ::lseek(fd_, 0, SEEK_SET) == 0; }

std::optional<std::string> readInput(const std::string &path, bool hex,
                                     const std::function<void(std::span<const std::uint8_t>)> &consume)
{
    auto opened = InputFile::open(path);
    if (auto *error = std::get_if<std::string>(&opened))
        return *error;
    InputFile &input = std::get<InputFile>(opened);
    HexTokens tokens;
    std::vector<std::uint8_t> bytes;
    // Collected bytes are passed on before an error is returned, so bytes decoded ahead of a bad
    // token are still consumed.
    const auto handOver = [&](std::optional<std::string> error) {
        if (!bytes.empty())
            consume(bytes);
        bytes.clear();
        return error;
    };
    if (std::optional<std::string> error = input.readAll([&](std::string_view text) {
            // In raw mode the vector holds just this run; in hex mode add() appends to it.
            if (!hex)
                bytes.assign(text.begin(), text.end());
            return handOver(hex ? tokens.add(text, bytes) : std::nullopt);
        }))
        return error;
    // A last token with no whitespace after it ends here: in "0A 31", the "31" is still pending
    // until finish().
    return handOver(tokens.finish(bytes));
}

} // namespace kx::tools
