// Rules of the editor pages that need no window: the full name a page keeps
// for its file, the width of the line-number margin, the typed characters
// that open and close the parameter hint, and the partner of a block word.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexmar {

// The absolute, lexically normal name of a file given relative to a
// directory (or already absolute): "work/../demo.pas" in "/home/u/" is
// "/home/u/demo.pas". A page keeps this name, so that the recent files, the
// save prompt and the build lines name the file wherever the program starts.
std::string FullFileName(std::string_view name, std::string_view currentDir);

// Digits of the largest line number of a page (at least 1).
int LineNumberDigits(int lineCount);
// Margin width in pixels that shows every line number of the page whole: one
// digit's width more than the digits need, never below the designed 30 pixels.
int LineNumberMarginWidth(int lineCount, int digitWidth);

// What a typed text does to the parameter hint. The typed character decides,
// not the key that produced it, so that every keyboard layout behaves alike.
enum class THintKey { None, Open, Close };
THintKey HintKeyFor(std::string_view typed);

// A block word and its partner ("begin" ... "end", "case" ... "end",
// "repeat" ... "until"), as byte ranges of the text.
struct TWordRange {
    std::size_t Start = 0;
    std::size_t Length = 0;
};
struct TBlockPair {
    TWordRange Word;     // the block word at the caret
    TWordRange Partner;  // its partner
};
// The pair whose one word touches the byte offset `caret`; none when the
// caret is on no block word or the word has no partner. Words inside
// comments and strings do not count.
std::optional<TBlockPair> MatchBlockWord(std::string_view text, std::size_t caret);
// True for the words that MatchBlockWord pairs (any letter case).
bool IsBlockWord(std::string_view word);

}  // namespace vexmar
