// JSON-RPC messages over a byte stream: each one a header block (at least
// "Content-Length: N", lines ending in CR LF, then an empty line) followed by
// N bytes of JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vexmar::lsp {

// Largest message body accepted; a bigger announced length is a framing error.
inline constexpr std::size_t kMaxMessageBytes = 64u << 20;

// Collects bytes as they arrive and hands out whole message bodies.
class TMessageReader {
public:
    void Feed(std::string_view bytes) { buffer_.append(bytes); }
    // The next complete body, or nothing until more bytes arrive. A header
    // block without a usable Content-Length is dropped and reported through
    // `error` (the body it announced cannot be found, so the stream goes on
    // with the bytes after the block).
    std::optional<std::string> Next(std::string* error = nullptr);
    // Bytes held that are not yet part of a complete message.
    std::size_t Pending() const { return buffer_.size() - start_; }

private:
    std::string buffer_;
    std::size_t start_ = 0;
    void Compact();
};

// A body with its header.
std::string FrameMessage(std::string_view body);

}  // namespace vexmar::lsp
