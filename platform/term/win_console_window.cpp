// The console window's services on Windows (see console_window.h): Kernel32
// and User32 for the window, the clipboard and the user's locale.
#include <windows.h>

#include "platform/term/console_window.h"
#include "platform/term/cp852.h"

namespace qv::term {
namespace {

// Wraps the Win32 calls for the console's title, close item, size and font, the clipboard and the
// decimal separator. Each public function stands alone and keeps no state between calls; a refused
// call comes back as false or an empty optional. Texts pass between the program's one-byte code
// page 852 and UTF-16 through wide() and narrow(), so the console's own code page plays no part in
// them.
std::wstring wide(std::string_view cp852Text) {
  std::wstring out;
  for (char c : cp852Text)
    out += static_cast<wchar_t>(cp852::toUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

// Stops at the first zero or after n units, so a buffer without a terminator can be passed. A unit
// that has no byte in code page 852 becomes '?'.
std::string narrow(const wchar_t* text, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n && text[i]; ++i) {
    int b = cp852::fromUnicode(static_cast<char32_t>(text[i]));
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

HANDLE output() {
  return ::GetStdHandle(STD_OUTPUT_HANDLE);
}

}  // namespace

bool setConsoleTitle(std::string_view title) {
  return ::SetConsoleTitleW(wide(title).c_str()) != 0;
}

bool removeCloseItem() {
  HWND window = ::GetConsoleWindow();
  if (!window) return false;
  // FALSE asks for the window's own copy of the menu, which may be changed; TRUE would reset the
  // menu instead.
  HMENU menu = ::GetSystemMenu(window, FALSE);
  if (!menu || !::DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND)) return false;
  ::DrawMenuBar(window);
  return true;
}

bool visibleConsoleSize(int* cols, int* rows) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output(), &info)) return false;
  *cols = info.srWindow.Right + 1;
  *rows = info.srWindow.Bottom + 1;
  return true;
}

bool currentConsoleFont(ConsoleFont* out) {
  CONSOLE_FONT_INFOEX f{};
  // The call fails unless cbSize holds the structure's size beforehand.
  f.cbSize = sizeof f;
  if (!::GetCurrentConsoleFontEx(output(), FALSE, &f)) return false;
  out->index = static_cast<int>(f.nFont);
  out->width = f.dwFontSize.X;
  out->height = f.dwFontSize.Y;
  out->family = static_cast<int>(f.FontFamily);
  out->weight = static_cast<int>(f.FontWeight);
  out->face = narrow(f.FaceName, LF_FACESIZE);
  return true;
}

// The face name is copied character by character, cut to the buffer and
// always ended by a zero.
bool setConsoleFont(const ConsoleFont& font) {
  // wide() makes one unit per byte, so after the cut the zero lands at index LF_FACESIZE - 1 at
  // the latest.
  static_assert(kFontFaceChars == LF_FACESIZE - 1);
  CONSOLE_FONT_INFOEX f{};
  f.cbSize = sizeof f;
  f.nFont = static_cast<DWORD>(font.index);
  f.dwFontSize = COORD{static_cast<SHORT>(font.width), static_cast<SHORT>(font.height)};
  f.FontFamily = static_cast<UINT>(font.family);
  f.FontWeight = static_cast<UINT>(font.weight);
  std::wstring face = wide(std::string_view(font.face).substr(0, kFontFaceChars));
  for (std::size_t i = 0; i < face.size(); ++i) f.FaceName[i] = face[i];
  f.FaceName[face.size()] = L'\0';
  return ::SetCurrentConsoleFontEx(output(), FALSE, &f) != 0;
}

std::optional<std::string> clipboardText() {
  if (!::OpenClipboard(nullptr)) return std::nullopt;
  // Stays empty when the clipboard has no text, which differs from an empty string. The data
  // handle belongs to the clipboard, so it is unlocked but not freed.
  std::optional<std::string> out;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
      // GlobalSize counts bytes; the limit in characters bounds the read if no zero ends the text.
      std::size_t limit = ::GlobalSize(data) / sizeof(wchar_t);
      out = narrow(text, limit);
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return out;
}

std::optional<char> localeDecimalSeparator() {
  // Room for one character and its zero: a longer separator makes the call fail and gives nullopt.
  char buf[2] = {};
  if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf) == 0)
    return std::nullopt;
  return buf[0];
}

}  // namespace qv::term
