#pragma once
// Texts that show nothing, as a cell of a workbook or a line of a card may
// hold them (text pasted from a web page carries characters of no width): a
// required text made of them is not filled.
namespace testsupport {

struct BlankText {
    const char* name;
    const char* text;
};

inline constexpr BlankText kBlankTexts[] = {
    {"spaces", "   "},
    {"a non-breaking space", "\u00A0"},
    {"a zero-width space", "\u200B"},
    {"a zero-width space between blanks", " \u200B\u00A0 "},
    {"a byte order mark", "\uFEFF"},
    {"a word joiner and a narrow non-breaking space", "\u2060\u202F"},
    {"a combining accent alone", "\u0301"},
    {"combining marks among blanks", " \u0308\u00A0\u0301\u200B"},
};

} // namespace testsupport
