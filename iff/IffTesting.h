// Small builders of binary IFF bytes for tests: values, chunks (with their pad
// byte) and forms, so a fixture reads like the file it stands for.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vexmar::fixture {

inline std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
inline std::string Be32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    return s;
}
inline std::string F32(float f) { return Le32(std::bit_cast<std::uint32_t>(f)); }
// Characters and their zero byte.
inline std::string Z(std::string_view text) { return std::string(text) + '\0'; }

inline std::string Chunk(std::string_view id, std::string_view data) {
    std::string s = std::string(id.substr(0, 4)) + Be32(static_cast<std::uint32_t>(data.size())) + std::string(data);
    if (data.size() % 2) s += '\0';
    return s;
}
inline std::string Chunk(std::uint32_t id, std::string_view data) { return Chunk(Le32(id), data); }
inline std::string Form(std::string_view id, std::string_view body) {
    return "FORM" + Be32(static_cast<std::uint32_t>(body.size() + 4)) + std::string(id.substr(0, 4)) + std::string(body);
}
// CR LF after every line, as the decoder writes them.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string s;
    for (std::string_view line : lines) s.append(line).append("\r\n");
    return s;
}

// Bytes from a readable layout: 'TEXT' for characters, two hex digits per byte,
// blanks ignored.
inline std::string Bytes(std::string_view layout) {
    std::string out;
    for (std::size_t i = 0; i < layout.size();) {
        if (layout[i] == ' ') {
            ++i;
        } else if (layout[i] == '\'') {
            std::size_t end = layout.find('\'', i + 1);
            out.append(layout.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            out.push_back(static_cast<char>(std::stoi(std::string(layout.substr(i, 2)), nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

}  // namespace vexmar::fixture
