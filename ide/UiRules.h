// Texts and places of the main window that need no window: the page shown
// for a word without help, the status line of a compile, the source place
// named by an output line and the first window's rectangle.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexmar {

// The help window's page for a word that has no help page of its own: it
// says so and links to the index.
std::string MissingHelpPage(const std::string& word, const std::string& indexAddress);

// "demo.pas compiled: no errors, 0.04 s", or "demo.pas: compile failed" with
// the error line when there is one.
std::string CompileStatusText(const std::string& caption, bool ok, double seconds, int errorLine);

// The unit and line of a compiler message "[unit, line] text"; none for a
// line of any other form.
struct TMessagePlace {
    std::string Unit;
    int Line = 0;
};
std::optional<TMessagePlace> MessagePlace(std::string_view line);

struct TWindowRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const TWindowRect&) const = default;
};
// The first window: 70 % of the available screen area, centred in it.
TWindowRect FirstWindowRect(const TWindowRect& screen);

}  // namespace vexmar
