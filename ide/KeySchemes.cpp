/*
 * Lists which shortcuts the six scheme-dependent menu items get under each key scheme. It also
 * converts a scheme to and from its caption, its stored text and the `keyscheme` entry of the
 * editor section of the settings file.
 */
#include "ide/KeySchemes.h"

#include "ide/IdeSettings.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace vexmar {

std::vector<TSchemeKey> SchemeKeys(TKeyScheme scheme) {
    if (scheme == TKeyScheme::Common)
        return {{"MenuFileOpen", "Ctrl+O"},
                {"MenuFileSave", "Ctrl+S"},
                {"MenuFileSaveAll", "Ctrl+Shift+S"},
                {"MenuEditFind", "Ctrl+F"},
                {"MenuEditFindSymbolBrowser", "Ctrl+Shift+O"},
                {"MenuEditFindObjectList", ""}};
    // Designed gives Ctrl+S and Ctrl+O to the symbol browser and object list, so open, save and
    // save-all have no keys; Common moves both keys to the file commands.
    return {{"MenuFileOpen", ""},
            {"MenuFileSave", ""},
            {"MenuFileSaveAll", ""},
            {"MenuEditFind", "Ctrl+F"},
            {"MenuEditFindSymbolBrowser", "Ctrl+S"},
            {"MenuEditFindObjectList", "Ctrl+O"}};
}

std::vector<std::string> KeySchemeCaptions() { return {"Designed", "Common"}; }

TKeyScheme ParseKeyScheme(std::string_view value) {
    // The match ignores case, so "Common" reads as Common; an empty value, as from a missing key,
    // or any unknown text falls to Designed.
    return SameText(value, "common") ? TKeyScheme::Common : TKeyScheme::Designed;
}

std::string KeySchemeValue(TKeyScheme scheme) { return scheme == TKeyScheme::Common ? "common" : "designed"; }

TKeyScheme ReadKeyScheme(const TIniFile& ini) { return ParseKeyScheme(ini.ReadString(ini::kEditor, "keyscheme", "")); }

void WriteKeyScheme(TIniFile& ini, TKeyScheme scheme) {
    ini.WriteString(ini::kEditor, "keyscheme", KeySchemeValue(scheme));
}

}  // namespace vexmar
