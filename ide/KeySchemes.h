// Key schemes of the main window's menus: "Designed", every shortcut as the
// program has always had it, and "Common", the keys that users of today's
// editors reach for (Ctrl+S saves, Ctrl+O opens). Kept in `editor`/`keyscheme`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexmar {

class TIniFile;

enum class TKeyScheme { Designed, Common };

struct TSchemeKey {
    std::string Action;  // component name of the menu item
    std::string Keys;    // portable key text ("Ctrl+Shift+S"), empty for none
};

// The menu items whose shortcut depends on the scheme, with their keys in it.
std::vector<TSchemeKey> SchemeKeys(TKeyScheme scheme);

// "Designed", "Common": the captions of the setting, in order of the enum.
std::vector<std::string> KeySchemeCaptions();
// "designed" / "common"; anything else reads as Designed.
TKeyScheme ParseKeyScheme(std::string_view value);
std::string KeySchemeValue(TKeyScheme scheme);
TKeyScheme ReadKeyScheme(const TIniFile& ini);
void WriteKeyScheme(TIniFile& ini, TKeyScheme scheme);

}  // namespace vexmar
