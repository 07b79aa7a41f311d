// Texts, names and small decisions of the IDE that do not need a window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexmar {

inline constexpr const char* kMainCaption = "Vexmar Console 3.0d (Compiler: 1.0 V24i)";

// The about box: versions, then "Built on: " and the build time; the line
// breaks are LF CR.
std::string AboutText(const std::string& builtOn);

// "Untitled" + n + ".pas".
std::string UntitledName(int number);

// True when the file is at least 4 bytes long and begins with "FORM".
// Throws EPlatform ("Cannot open file "NAME". reason") when it cannot be opened.
bool HasIffSignature(const std::string& fileName);

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// "#,##0": thousands separated by ",".
std::string FormatByteCount(std::uint64_t count);
// "******* " + file + " (" + count + " bytes) *******".
std::string BuildReportLine(const std::string& fileName, std::uint64_t size);
// Where Build Iff writes an output name: as given when it names a directory,
// else in the directory of the active source (the current directory when the
// source has none, as an untitled one).
std::string BuildOutputPath(const std::string& outputName, const std::string& sourceFileName);

std::string CaretText(int line, int column);        // "12:5"
std::string IffViewCaption(int line, int column);   // "Iff [12:5]"
std::string TopicCaption(const std::string& word);  // Topic: "word"
std::string SavePromptText(const std::string& fileName);

// A file dialog filter of "Description (patterns)|pattern;pattern|..." pairs
// in the form of Qt's dialogs ("Description (*.a *.b);;..."); "*.*" is "*".
std::string QtFileFilter(const std::string& filter);

// The help page address: root + page ("help/" + word + ".html" for a topic).
std::string HelpAddress(const std::string& root, const std::string& page);
std::string TopicPage(const std::string& word);
// http and https addresses open in the desktop's browser.
bool IsWebAddress(const std::string& address);

}  // namespace vexmar
