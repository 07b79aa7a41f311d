/*
 * Pure functions that turn plain values into the main window's texts and places. They assemble
 * escaped HTML, format a status line with two decimals, parse a "[unit, line] " prefix and scale a
 * screen rectangle. None of them keeps state, so they can be called in any order.
 */
#include "ide/UiRules.h"

#include <charconv>
#include <cstdio>

namespace vexmar {
namespace {

// Escapes the four characters that could close an attribute or open a tag; single quotes pass
// through, and every attribute in the page is double-quoted.
std::string HtmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string MissingHelpPage(const std::string& word, const std::string& indexAddress) {
    return "<html><body><h2>No help for \"" + HtmlEscaped(word) + "\"</h2><p>There is no help page for \"" +
           HtmlEscaped(word) + "\".</p><p>See the <a href=\"" + HtmlEscaped(indexAddress) +
           "\">language index</a>.</p></body></html>";
}

std::string CompileStatusText(const std::string& caption, bool ok, double seconds, int errorLine) {
    // A non-positive errorLine means no line is known, so the " at line" part is dropped.
    if (!ok) return caption + ": compile failed" + (errorLine > 0 ? " at line " + std::to_string(errorLine) : "");
    char time[32];
    // Negative durations print as 0.00; %.2f rounds, so 0.0412 gives "0.04".
    std::snprintf(time, sizeof time, "%.2f", seconds < 0 ? 0.0 : seconds);  // LC_NUMERIC is "C"
    return caption + " compiled: no errors, " + time + " s";
}

std::optional<TMessagePlace> MessagePlace(std::string_view line) {
    if (line.empty() || line.front() != '[') return std::nullopt;
    std::size_t close = line.find("] ");
    // Searching backwards from "] " finds the last ", " before it, so a unit name may itself
    // contain ", ": "[a, b, 7] text" gives unit "a, b".
    std::size_t comma = line.rfind(", ", close);
    if (close == std::string_view::npos || comma == std::string_view::npos || comma < 1) return std::nullopt;
    int number = 0;
    const char* first = line.data() + comma + 2;
    const char* last = line.data() + close;
    // The number must run exactly up to "] ", so "[demo, x]" fails; a sign or a zero is rejected
    // by number < 1.
    auto [end, ec] = std::from_chars(first, last, number);
    if (ec != std::errc() || end != last || number < 1) return std::nullopt;
    return TMessagePlace{std::string(line.substr(1, comma - 1)), number};
}

TWindowRect FirstWindowRect(const TWindowRect& screen) {
    // Integer division truncates: a 1600x1000 screen gives 1120x700 at 240,150.
    int w = screen.Width * 7 / 10, h = screen.Height * 7 / 10;
    return {screen.X + (screen.Width - w) / 2, screen.Y + (screen.Height - h) / 2, w, h};
}

}  // namespace vexmar
