// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kx::tools {

// An input named on the command line: a file, or standard input for "" or "-". It is read with
// read() rather than stdio, which returns what a pipe or terminal holds now instead of waiting for
// a full buffer, so that a live stream is handled as it comes.
class InputFile {
public:
    // The open input, or the message why it cannot be opened.
    static std::variant<InputFile, std::string> open(const std::string &path);

    // The file's path, or "standard input".
    const std::string &name() const { return name_; }

    // Reads until TEXT holds COUNT bytes more or the input ends. The message says why reading failed.
    std::optional<std::string> readUpTo(std::string &text, std::size_t count);
    // Hands CONSUME each run of bytes as it arrives, until the end of the input or until CONSUME
    // says why reading stops.
    std::optional<std::string> readAll(const std::function<std::optional<std::string>(std::string_view)> &consume);
    // One read() of at most SIZE bytes, retried when interrupted: what the input holds now, 0 at
    // its end, -1 on failure (errno says why).
    long readSome(char *buffer, std::size_t size);
    // Back to the first byte, for a second pass; false for a pipe or a terminal, which cannot go back.
    bool rewind();

private:
    InputFile(link::UniqueFd owned, int fd, std::string name);
    std::string failure() const;

    link::UniqueFd owned_;
    int fd_;
    std::string name_;
};

// Reads a file ("" or "-" for standard input) as its bytes arrive and hands each run of them to
// CONSUME, so that a live stream is decoded as it comes and never piles up in memory. With HEX the
// input holds whitespace-separated two-digit hex bytes. The message says why reading stopped early
// (unreadable input, a token that is no hex byte); what was handed over before stays handed over.
std::optional<std::string> readInput(const std::string &path, bool hex,
                                     const std::function<void(std::span<const std::uint8_t>)> &consume);

} // namespace kx::tools
