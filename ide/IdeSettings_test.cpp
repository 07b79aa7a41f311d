/*
 * Exercises the settings readers and writers on TIniFile objects built from text: the defaults,
 * the round trip from dialog to file, plugin and decoder ticks, the size parser and the placement
 * records.
 */
#include "ide/IdeSettings.h"

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "platform/TestDir.h"

namespace vexmar {
namespace {

// Builds a TIniFile from literal text through Parse, with an empty file name.
TIniFile Ini(const std::string& text) {
    TIniFile f("");
    f.Parse(text);
    return f;
}

TEST(IdeSettings, CompileAndDialogKeepTheirOwnDefaults) {
    TIniFile empty = Ini("");
    TCompileSettings c = ReadCompileSettings(empty);
    EXPECT_FALSE(c.Optimize);
    EXPECT_TRUE(c.HaltOnError);
    EXPECT_EQ(c.Verbosity, 1);
    // The same empty file gives the dialog optimization on and verbosity 0, where the compile path
    // read off and 1.
    TSettingsValues d = ReadSettingsValues(empty, {}, {}, "/games/so");
    EXPECT_TRUE(d.Optimization);
    EXPECT_EQ(d.Verbosity, 0);
    EXPECT_TRUE(d.HaltOnError);
    EXPECT_EQ(d.SoPath, "/games/so");
    EXPECT_EQ(d.MaxDecodeSize, "1024");
    EXPECT_FALSE(d.DecodeExactly);
    EXPECT_FALSE(ReadDecodeExactly(empty));

    // After Apply both paths use what the dialog showed.
    TIniFile f = Ini("");
    // Writing the dialog's values makes the compile path read them back: optimization on,
    // verbosity 0.
    WriteSettingsValues(f, d);
    c = ReadCompileSettings(f);
    EXPECT_TRUE(c.Optimize);
    EXPECT_EQ(c.Verbosity, 0);
    EXPECT_THROW(ReadCompileSettings(Ini("[compiler]\nverbosity=256\n")), ERangeError);
}

TEST(IdeSettings, ApplyWritesPluginsDecodersAndParsedSize) {
    TIniFile f = Ini("[autoloadext]\nold.so=1\n[iffd]\nVERT=0\nNORM=1\n");
    // old.so exists in autoloadext, VERT is 0 and NORM is 1, while FACE has no key and so counts
    // as enabled.
    TSettingsValues v = ReadSettingsValues(f, {"a.so", "old.so"}, {"VERT", "NORM", "FACE"}, "");
    EXPECT_EQ(v.Plugins, (TTicks{{"a.so", false}, {"old.so", true}}));
    EXPECT_EQ(v.Decoders, (TTicks{{"VERT", false}, {"NORM", true}, {"FACE", true}}));
    v.Plugins = {{"a.so", true}, {"old.so", false}};
    v.Decoders[0].second = true;
    v.Decoders[2].second = false;
    // "12k" is not a whole number, so Apply stores 1024, as checked below.
    v.MaxDecodeSize = "12k";
    v.DecodeExactly = true;
    WriteSettingsValues(f, v);
    EXPECT_TRUE(ReadDecodeExactly(f));
    // Erasing autoloadext removed old.so, and only the ticked a.so was written back.
    EXPECT_EQ(f.ReadSection("autoloadext"), TIniFile::TEntries({{"a.so", "1"}}));
    EXPECT_TRUE(DecoderEnabled(f, "VERT"));
    EXPECT_FALSE(DecoderEnabled(f, "FACE"));
    EXPECT_EQ(ReadMaxDecodeSize(f), 1024);
    EXPECT_EQ(f.ReadString("iffd", "UseSeparateProcess", ""), "0");
    struct {
        const char* text;
        int value;
    } sizes[] = {{"2048", 2048}, {"", 1024}, {"x", 1024}, {"-5", -5}, {" 7", 1024}};
    // Only text that is wholly an integer parses, a minus sign allowed; empty text, letters and a
    // leading space give 1024.
    for (const auto& s : sizes) EXPECT_EQ(ParseMaxDecodeSize(s.text), s.value) << s.text;
}

TEST(IdeSettings, SmartHintsSwitchOffParameterHints) {
    TSettingsValues v;
    v.DisableIntelligence = true;
    ApplyIntelligenceRule(v);
    EXPECT_TRUE(v.DisableParamHint);
}

TEST(IdeSettings, PlacementRecords) {
    TIniFile f = Ini("");
    WriteFormPlacement(f, "frmMain", {2, 1, 2, 3, 4});
    // A maximised window, state 2, stores only its state.
    EXPECT_EQ(f.ReadSection("frmMain"), TIniFile::TEntries({{"WindowState", "2"}}));
    TFormPlacement cur{0, 10, 20, 30, 40};
    TFormPlacement p = ReadFormPlacement(f, "frmMain", cur);
    EXPECT_EQ(p.WindowState, 2);
    // Left keeps the current 10 because the saved state is not normal.
    EXPECT_EQ(p.Left, 10);
    WriteFormPlacement(f, "frmMain", {0, 5, 6, 700, 800});
    p = ReadFormPlacement(f, "frmMain", cur);
    EXPECT_EQ(std::vector<int>({p.Left, p.Top, p.Width, p.Height}), std::vector<int>({5, 6, 700, 800}));

    WriteToolPlacement(f, "frmOutput", {"BottomDockPanel", 0, 1, 2, 3, 4, false});
    EXPECT_EQ(f.ReadSection("frmOutput"),
              TIniFile::TEntries({{"site", "BottomDockPanel"}, {"windowstate", "0"}, {"visible", "1"}}));
    TIniFile g = Ini("[frmHelp]\nsite=\nwindowstate=0\ntop=7\nleft=8\nvisible=0\n");
    // An empty site means floating, so the state and the top and left keys are read; height and
    // width are absent and keep the current 300 and 400.
    TToolPlacement t = ReadToolPlacement(g, "frmHelp", {"x", 0, 1, 2, 300, 400, true});
    EXPECT_EQ(t.Site, "");
    EXPECT_EQ(std::vector<int>({t.Top, t.Left, t.Height, t.Width}), std::vector<int>({7, 8, 300, 400}));
    EXPECT_FALSE(t.Visible);
    // frmIffView has no section, so every value, the site included, comes from the current record,
    // and visible defaults to true.
    t = ReadToolPlacement(g, "frmIffView", {"RightDockPanel", 0, 1, 2, 3, 4, true});
    EXPECT_EQ(t.Site, "RightDockPanel");
    EXPECT_TRUE(t.Visible);
}

TEST(IdeSettings, HelpRootDefaultsToTheDocsBesideTheProgram) {
    EXPECT_EQ(ReadHelpRoot(Ini(""), "/opt/vexmar/"), "file:///opt/vexmar/docs/");
    EXPECT_EQ(ReadHelpRoot(Ini("[help]\nroot=https://x/\n"), "/opt/"), "https://x/");
}

}  // namespace
}  // namespace vexmar
