/*
 * Reads and writes the IDE settings through a TIniFile, one function per group of keys, under the
 * sections named in ini. Two readers cover the same compiler keys with different defaults:
 * ReadCompileSettings serves a compile, and ReadSettingsValues fills the settings dialog.
 * WriteSettingsValues stores the dialog's values, so after an Apply both readers agree. The
 * placement readers start from a window's current values and read only the keys that matter for
 * its state, matching what the writers store.
 */
#include "ide/IdeSettings.h"

#include <charconv>

#include "platform/IniFile.h"

namespace vexmar {

using namespace ini;

std::string SettingsFileName() { return ConfigDir() + "vexmar.ini"; }

TCompileSettings ReadCompileSettings(const TIniFile& f) {
    TCompileSettings s;
    s.Optimize = f.ReadBool(kCompiler, "optimization", false);
    s.HaltOnError = f.ReadBool(kCompiler, "haltonerror", true);
    s.Verbosity = f.ReadInteger(kCompiler, "verbosity", 1);
    // Verbosity must fit a byte, 0 to 255, so a stored 256 throws.
    if (s.Verbosity < 0 || s.Verbosity > 255) throw ERangeError();
    return s;
}

TEditorSettings ReadEditorSettings(const TIniFile& f) {
    return {f.ReadBool(kEditor, "disable_intelligence", false),
            f.ReadBool(kEditor, "disable_paramhint", false), f.ReadBool(kEditor, "autosave", false),
            f.ReadBool(kEditor, "refresh_symbols", false)};
}

int ReadMaxDecodeSize(const TIniFile& f) {
    return f.ReadInteger(kIffd, "maxdecodesize", kDefaultMaxDecodeSize);
}
bool ReadUseSeparateThread(const TIniFile& f) { return f.ReadBool(kIffd, "UseSeparateThread", false); }
bool ReadDecodeExactly(const TIniFile& f) { return f.ReadBool(kIffd, "DecodeExactly", false); }
bool ReadFastScanner(const TIniFile& f) { return f.ReadBool(kCompiler, "fast_scanner", false); }

bool DecoderEnabled(const TIniFile& f, const std::string& decoderName) {
    // -1 stands for a missing key; an explicit 0, or any value other than 1, disables the decoder.
    int v = f.ReadInteger(kIffd, decoderName, -1);
    return v == -1 || v == 1;
}

int ParseMaxDecodeSize(const std::string& text) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading blanks or '+', so " 7" falls back to 1024; a ptr short of the
    // end rejects trailing text such as "12k"; a leading '-' is accepted, so "-5" passes through.
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return kDefaultMaxDecodeSize;
    return value;
}

std::string ReadHelpRoot(const TIniFile& f, const std::string& programDir) {
    return f.ReadString(kHelp, "root", "file://" + programDir + "docs/");
}

// Pairs each name with ticked(name) in the order of `names`; the auto parameter accepts any
// predicate.
static TTicks Ticks(const std::vector<std::string>& names, auto ticked) {
    TTicks out;
    for (const auto& n : names) out.emplace_back(n, ticked(n));
    return out;
}

TSettingsValues ReadSettingsValues(const TIniFile& f, const std::vector<std::string>& pluginFiles,
                                   const std::vector<std::string>& decoderNames,
                                   const std::string& defaultSoPath) {
    TSettingsValues v;
    v.SoPath = f.ReadString(kMain, "sopath", defaultSoPath);
    v.MaxDecodeSize = std::to_string(ReadMaxDecodeSize(f));
    TEditorSettings e = ReadEditorSettings(f);
    v.DisableIntelligence = e.DisableIntelligence;
    v.DisableParamHint = e.DisableParamHint;
    v.AutoSave = e.AutoSave;
    v.RefreshWhileTyping = e.RefreshWhileTyping;
    v.UseSeparateThread = ReadUseSeparateThread(f);
    v.DecodeExactly = ReadDecodeExactly(f);
    // These defaults differ from ReadCompileSettings: when the keys are absent, the dialog shows
    // verbosity 0 and optimization on.
    v.Verbosity = f.ReadInteger(kCompiler, "verbosity", 0);
    v.HaltOnError = f.ReadBool(kCompiler, "haltonerror", true);
    v.Optimization = f.ReadBool(kCompiler, "optimization", true);
    v.FastScanner = ReadFastScanner(f);
    // A plugin counts as ticked when its key exists in autoloadext, whatever its value.
    v.Plugins = Ticks(pluginFiles, [&](const std::string& n) { return f.ValueExists(kAutoLoadExt, n); });
    v.Decoders = Ticks(decoderNames, [&](const std::string& n) { return DecoderEnabled(f, n); });
    return v;
}

void ApplyIntelligenceRule(TSettingsValues& v) {
    if (v.DisableIntelligence) v.DisableParamHint = true;
}

void WriteSettingsValues(TIniFile& f, const TSettingsValues& v) {
    f.WriteString(kMain, "sopath", v.SoPath);
    // The typed text is parsed here, so a non-number is stored as 1024.
    f.WriteInteger(kIffd, "maxdecodesize", ParseMaxDecodeSize(v.MaxDecodeSize));
    f.WriteBool(kIffd, "UseSeparateThread", v.UseSeparateThread);
    f.WriteBool(kIffd, "UseSeparateProcess", false);
    f.WriteBool(kIffd, "DecodeExactly", v.DecodeExactly);
    f.WriteBool(kEditor, "disable_intelligence", v.DisableIntelligence);
    f.WriteBool(kEditor, "disable_paramhint", v.DisableParamHint);
    f.WriteBool(kEditor, "autosave", v.AutoSave);
    f.WriteBool(kEditor, "refresh_symbols", v.RefreshWhileTyping);
    f.WriteInteger(kCompiler, "verbosity", v.Verbosity);
    f.WriteBool(kCompiler, "haltonerror", v.HaltOnError);
    f.WriteBool(kCompiler, "optimization", v.Optimization);
    f.WriteBool(kCompiler, "fast_scanner", v.FastScanner);
    // Clearing the section first makes unticked plugins disappear; only ticked ones are written
    // back, each with the value "1".
    f.EraseSection(kAutoLoadExt);
    for (const auto& [name, ticked] : v.Plugins)
        if (ticked) f.WriteString(kAutoLoadExt, name, "1");
    // Every decoder is written, ticked or not, so an unticked one reads back as disabled rather
    // than absent.
    for (const auto& [name, ticked] : v.Decoders) f.WriteBool(kIffd, name, ticked);
}

TFormPlacement ReadFormPlacement(const TIniFile& f, const std::string& section, const TFormPlacement& cur) {
    TFormPlacement p = cur;
    p.WindowState = f.ReadInteger(section, "WindowState", cur.WindowState);
    // A minimised or maximised window keeps the current rectangle; only the normal state restores
    // the saved one.
    if (p.WindowState != 0) return p;
    p.Left = f.ReadInteger(section, "Left", cur.Left);
    p.Top = f.ReadInteger(section, "Top", cur.Top);
    p.Width = f.ReadInteger(section, "Width", cur.Width);
    p.Height = f.ReadInteger(section, "Height", cur.Height);
    return p;
}

void WriteFormPlacement(TIniFile& f, const std::string& section, const TFormPlacement& p) {
    f.WriteInteger(section, "WindowState", p.WindowState);
    // A non-normal state writes no rectangle, so rectangle keys from an earlier normal write stay
    // in the file untouched.
    if (p.WindowState != 0) return;
    f.WriteInteger(section, "Left", p.Left);
    f.WriteInteger(section, "Top", p.Top);
    f.WriteInteger(section, "Width", p.Width);
    f.WriteInteger(section, "Height", p.Height);
}

TToolPlacement ReadToolPlacement(const TIniFile& f, const std::string& section, const TToolPlacement& cur) {
    TToolPlacement p = cur;
    p.Site = f.ReadString(section, "site", cur.Site);
    // A docked window skips the state and the rectangle and keeps the current values for them.
    if (p.Site.empty()) {
        p.WindowState = f.ReadInteger(section, "windowstate", cur.WindowState);
        if (p.WindowState == 0) {
            p.Top = f.ReadInteger(section, "top", cur.Top);
            p.Left = f.ReadInteger(section, "left", cur.Left);
            p.Height = f.ReadInteger(section, "height", cur.Height);
            p.Width = f.ReadInteger(section, "width", cur.Width);
        }
    }
    // Visibility defaults to true, not to the current value.
    p.Visible = f.ReadBool(section, "visible", true);
    return p;
}

void WriteToolPlacement(TIniFile& f, const std::string& section, const TToolPlacement& p) {
    f.WriteString(section, "site", p.Site);
    if (p.Site.empty() && p.WindowState == 0) {
        f.WriteInteger(section, "top", p.Top);
        f.WriteInteger(section, "left", p.Left);
        f.WriteInteger(section, "height", p.Height);
        f.WriteInteger(section, "width", p.Width);
    }
    // The rectangle keys come before windowstate, so a docked window's section holds just site,
    // windowstate and visible, in that order.
    f.WriteInteger(section, "windowstate", p.WindowState);
    f.WriteInteger(section, "visible", 1);
}

}  // namespace vexmar
