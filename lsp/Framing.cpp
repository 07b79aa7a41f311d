/*
 * Splits an incoming byte stream into JSON-RPC message bodies and frames outgoing ones.
 * TMessageReader keeps one buffer and start_, the offset of the first byte not yet handed out.
 * Next finds the blank line that closes a header block, reads its length through ContentLength and
 * returns the body once all of it is held. Compact drops the consumed prefix from time to time.
 */
#include "lsp/Framing.h"

#include <cctype>

#include "platform/Paths.h"

namespace vexmar::lsp {
namespace {

// The Content-Length of a header block; nothing when it is missing or not a
// number within the limit. Header names are read without regard to case.
std::optional<std::size_t> ContentLength(std::string_view headers) {
    std::size_t pos = 0;
    // Lines are cut at CR LF, and the first Content-Length line decides.
    while (pos < headers.size()) {
        std::size_t end = headers.find("\r\n", pos);
        if (end == std::string_view::npos) end = headers.size();
        const std::string_view line = headers.substr(pos, end - pos);
        pos = end + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !SameText(line.substr(0, colon), "Content-Length")) continue;
        const std::string value = Trim(line.substr(colon + 1));
        // At most nine digits keep n below 10^9, so even a 32-bit size_t cannot overflow; any
        // non-digit, a sign included, is refused.
        if (value.empty() || value.size() > 9) return std::nullopt;
        std::size_t n = 0;
        for (char c : value) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            n = n * 10 + static_cast<std::size_t>(c - '0');
        }
        if (n > kMaxMessageBytes) return std::nullopt;
        return n;
    }
    return std::nullopt;
}

}  // namespace

void TMessageReader::Compact() {
    // Erasing shifts the rest of the buffer, so it waits until more than 4096 consumed bytes are
    // over half of it: with 10000 bytes held, start_ at 6000 erases and start_ at 3000 does not.
    if (start_ > 4096 && start_ * 2 > buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
}

std::optional<std::string> TMessageReader::Next(std::string* error) {
    for (;;) {
        const std::size_t headerEnd = buffer_.find("\r\n\r\n", start_);
        if (headerEnd == std::string::npos) {
            // A header block never grows this large; drop what cannot be one.
            if (Pending() > 65536) {
                if (error) *error = "header too long";
                start_ = buffer_.size();
                Compact();
            }
            return std::nullopt;
        }
        const std::optional<std::size_t> length =
            ContentLength(std::string_view(buffer_).substr(start_, headerEnd - start_));
        const std::size_t bodyStart = headerEnd + 4;
        if (!length) {
            if (error) *error = "missing or invalid Content-Length";
            start_ = bodyStart;
            Compact();
            continue;
        }
        // Nothing is consumed, so this header is parsed again after the next Feed.
        if (buffer_.size() - bodyStart < *length) return std::nullopt;
        std::string body = buffer_.substr(bodyStart, *length);
        start_ = bodyStart + *length;
        Compact();
        return body;
    }
}

std::string FrameMessage(std::string_view body) {
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out.append(body);
    return out;
}

}  // namespace vexmar::lsp
