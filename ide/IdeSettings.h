// The IDE's settings file "vexmar.ini" in the configuration directory: every
// key with its default, the values the settings dialog shows and applies, and
// the placement records of the windows. Every reader opens the file afresh.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vexmar {

class TIniFile;

// A setting outside the range of the value it feeds (the compiler's byte-sized
// Verbosity).
class ERangeError : public std::runtime_error {
public:
    ERangeError() : std::runtime_error("Range check error") {}
};

// ConfigDir() + "vexmar.ini".
std::string SettingsFileName();

namespace ini {
inline constexpr const char* kMain = "main";
inline constexpr const char* kEditor = "editor";
inline constexpr const char* kIffd = "iffd";
inline constexpr const char* kCompiler = "compiler";
inline constexpr const char* kAutoLoadExt = "autoloadext";
inline constexpr const char* kHelp = "help";
}  // namespace ini

inline constexpr int kDefaultMaxDecodeSize = 1024;

// What a compile uses: no optimizer, halt on errors and Verbosity 1 when absent.
struct TCompileSettings {
    bool Optimize = false;
    bool HaltOnError = true;
    int Verbosity = 1;
};
// Throws ERangeError when `verbosity` does not fit a byte.
TCompileSettings ReadCompileSettings(const TIniFile& ini);

struct TEditorSettings {
    bool DisableIntelligence = false;
    bool DisableParamHint = false;
    bool AutoSave = false;
    // Beyond the classic settings: refresh the symbol snapshot when typing stops.
    bool RefreshWhileTyping = false;
};
TEditorSettings ReadEditorSettings(const TIniFile& ini);

int ReadMaxDecodeSize(const TIniFile& ini);
bool ReadUseSeparateThread(const TIniFile& ini);
// `iffd`/`DecodeExactly`: Decode IFF prints every value in a form that builds back to its bytes.
bool ReadDecodeExactly(const TIniFile& ini);
bool ReadFastScanner(const TIniFile& ini);
// A special decoder is enabled when its key is absent (-1) or 1.
bool DecoderEnabled(const TIniFile& ini, const std::string& decoderName);
// The max decode size typed in the dialog; 1024 when it is not a number.
int ParseMaxDecodeSize(const std::string& text);

// The help pages' base address: `help`/`root`, by default the docs/ folder
// beside the program as a file:// address.
std::string ReadHelpRoot(const TIniFile& ini, const std::string& programDir);

using TTicks = std::vector<std::pair<std::string, bool>>;

// What the settings dialog shows (with its own defaults: optimizer ticked,
// message index 0) and what Apply writes back.
struct TSettingsValues {
    std::string SoPath;
    std::string MaxDecodeSize;
    bool DisableIntelligence = false;
    bool DisableParamHint = false;
    bool AutoSave = false;
    bool RefreshWhileTyping = false;
    bool UseSeparateThread = false;
    bool DecodeExactly = false;
    int Verbosity = 0;
    bool HaltOnError = true;
    bool Optimization = true;
    bool FastScanner = false;
    TTicks Plugins;   // library file names, ticked when in `autoloadext`
    TTicks Decoders;  // special decoder names in the decoder's order
};

TSettingsValues ReadSettingsValues(const TIniFile& ini, const std::vector<std::string>& pluginFiles,
                                   const std::vector<std::string>& decoderNames,
                                   const std::string& defaultSoPath);
// Writes every value; `autoloadext` is replaced by the ticked plugins.
void WriteSettingsValues(TIniFile& ini, const TSettingsValues& values);
// "disable smart hints" ticks and locks "disable parameter hints".
void ApplyIntelligenceRule(TSettingsValues& values);

// Main window and symbol list: WindowState (0 normal, 1 minimised, 2 maximised),
// and the rectangle only in the normal state.
struct TFormPlacement {
    int WindowState = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};
TFormPlacement ReadFormPlacement(const TIniFile& ini, const std::string& section,
                                 const TFormPlacement& current);
void WriteFormPlacement(TIniFile& ini, const std::string& section, const TFormPlacement& p);

// Tool windows: the dock site's name (empty when floating), the state, the
// floating rectangle and the visibility.
struct TToolPlacement {
    std::string Site;
    int WindowState = 0;
    int Top = 0;
    int Left = 0;
    int Height = 0;
    int Width = 0;
    bool Visible = true;
};
// A missing `site` keeps the current site; an empty one means floating.
TToolPlacement ReadToolPlacement(const TIniFile& ini, const std::string& section,
                                 const TToolPlacement& current);
// The rectangle is written only for a floating window in the normal state;
// `visible` is always written as 1.
void WriteToolPlacement(TIniFile& ini, const std::string& section, const TToolPlacement& p);

}  // namespace vexmar
