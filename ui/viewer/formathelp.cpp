// The page-format help text.
//
// Layer: ui. See formathelp.h.
#include "ui/viewer/formathelp.h"

#include "core/columns/columns.h"
#include "core/files.h"
#include "core/paths.h"
#include "ui/memo/memoedit.h"
#include "ui/viewer/textio.h"

namespace qv::ui {

// Settles the body and the mode first, then runs the memo window and writes its text back to the
// file it came from.
void helpFormat(Toolkit& tk, const std::string& listsDir, char mode) {
  if (mode != 'V' && mode != 'E' && mode != 'A') return;
  std::string file = h_AddSl(listsDir) + kFormatHelpFile;
  TextFiles files([&tk](int level, const std::string& text) { tk.fatal(level, text); }, tk.env());
  std::string body;
  if (mode != 'A') {
    if (!h_FileEx(tk.env(), file)) {
      if (mode == 'V') return;
      // Changed before settings.mode is filled, so the memo window itself opens in 'A', with an
      // empty body.
      mode = 'A';
    } else {
      body = files.memoRead(file);
    }
  }
  MemoSettings settings;
  settings.mode = mode;
  settings.tabSize = 0;
  settings.wrap = false;
  settings.insert = false;
  settings.lineWidth = 60;
  settings.pageLength = 100;
  auto w = newMemo(tk, "O", 6, 10, 17, 68, std::string(text::kFormatTitle),
                   Value::chr(mode == 'V' ? col::HELP : "GET"), body, settings);
  Value ran = tk.popupWindow(w);
  // Any result but a logical true leaves the file as it was; isLogical() is asked before the value
  // is read as one.
  if (mode == 'V' || !ran.isLogical() || !ran.logical()) return;
  if (!files.memoWrite(file, memoText(*w))) tk.mesErr(text::kFormatWriteError, 0);
}

}  // namespace qv::ui
