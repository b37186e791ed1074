// The console window's own services: title, close box, visible size, font,
// the clipboard's text and the user's decimal separator.
//
// Layer: platform/term. Real on Windows (the console of the program, the
// system's clipboard and locale); elsewhere there is no such console and
// every call answers that it did nothing (false, nothing). Texts are
// code-page-852 bytes both ways; characters the code page lacks come back
// as '?'.
//
// Contents: setConsoleTitle, removeCloseItem, visibleConsoleSize,
// ConsoleFont, currentConsoleFont, setConsoleFont, kFontFaceChars,
// clipboardText, localeDecimalSeparator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::term {

bool setConsoleTitle(std::string_view title);
// Takes the Close item off the window's system menu and redraws its menu.
bool removeCloseItem();
// {right column + 1, bottom row + 1} of the visible window.
bool visibleConsoleSize(int* cols, int* rows);

// The characters a font's face name keeps (the system's buffer less its
// terminating zero): a longer name is cut.
inline constexpr std::size_t kFontFaceChars = 31;

struct ConsoleFont {
  int index = 0;
  int width = 0, height = 0;
  int family = 0;
  int weight = 0;
  std::string face;
};
bool currentConsoleFont(ConsoleFont* out);
bool setConsoleFont(const ConsoleFont& font);

// The clipboard's text; nothing when it holds none.
std::optional<std::string> clipboardText();

// The decimal separator of the user's locale; nothing when it cannot be read.
std::optional<char> localeDecimalSeparator();

}  // namespace qv::term
