// The external-file dialog (see filedialog.h).
#include "scripts/uitools/filedialog.h"

#include <memory>

#include "core/files.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "platform/term/keys.h"
#include "scripts/store/file_bytes.h"
#include "ui/form/form.h"
#include "ui/pickers/filemanager.h"

namespace qv::scripts {

namespace {

// Asks for an external file in a window with one field and returns either its name or its bytes.
// The field starts with the name remembered on the Runtime, and F1 opens the file manager, whose
// choice comes back as queued keystrokes. The name is checked when the field is left, and the file
// is read by the finish check, so its contents are ready when the window reports acceptance.
constexpr int kDialogNameWidth = 80;

struct RememberedName {
  std::string name = std::string(kDialogNameWidth, ' ');
};

}  // namespace

std::string importTitle(const std::string& what) {
  // `what` has to end with its own blank: "DATE " gives "IMPORT DATE DIN FISIER EXTERN".
  return what.empty() ? kDefaultFileTitle : "IMPORT " + what + "DIN FISIER EXTERN";
}

std::string pathChooserMask(Env& env, const std::string& path) {
  std::string p = trimBlanks(path);
  if (p.empty()) return p;
  if (h_IsDir(env, p)) return h_AddSl(p);
  // A name with wildcards, or one that does not exist, is passed on as typed.
  if (p.find_first_of("*?") == std::string::npos && h_FileEx(env, p)) return h_Path(p);
  return p;
}

std::string pathHelp(ui::Toolkit& tk, const std::string& path) {
  int row = tk.maxRow();
  std::string saved = tk.term().save(row, 0, row, tk.maxCol());
  tk.mesHlp(kPleaseWait);
  std::string chosen = ui::fileMan(tk, 3, 2, std::nullopt, pathChooserMask(tk.env(), path));
  if (!chosen.empty()) {
    // Ctrl-Y is queued ahead of the path so that it acts on the old contents first. An empty
    // choice queues nothing and the field stays as it was.
    tk.term().stuff(key::CtrlY);
    tk.term().stuffText(chosen);
  }
  tk.term().restore(row, 0, row, tk.maxCol(), saved);
  return chosen;
}

std::optional<std::string> readExternalFile(Runtime& rt, ui::Toolkit& tk,
                                            const ExternalFileRequest& req) {
  std::string& remembered = rt.ext<RememberedName>().name;
  if (req.defaultName) remembered = h_PadR(*req.defaultName, kDialogNameWidth);
  auto name = std::make_shared<Value>(Value::chr(remembered));
  int mid = tk.maxRow() / 2;
  // With 80 columns the field shows 48 characters, "@S48"; on a narrow screen it keeps at least
  // 10.
  int visible = std::max(10, tk.maxCol() + 1 - 32);  // the screen width - 32
  auto get = ui::newGet("X_FILENAME", ui::bindValue(name), 1, 22, "@S" + std::to_string(visible));
  get->postValidate = [&tk](ui::Get& g, bool) {
    return ui::hValid(h_FileEx(tk.env(), trimBlanks(g.bufferValue().str())), kFileMissing);
  };
  get->cargo.f1 = [](ui::Toolkit& t, ui::Get& g) { (void)pathHelp(t, g.varGet().str()); };
  std::optional<std::string> text;
  ui::FinishCheck finish = [&](ui::Toolkit& t, ui::Window&) {
    if (req.nameOnly) return true;
    text = readFileBytes(t.env(), trimBlanks(name->str()));
    if (!text) t.mesErr(kFileUnreadable, 1);
    return text.has_value();
  };
  auto w = ui::newGetWindow(tk, "", mid - 3, 3, mid + 3, tk.maxCol() - 3,
                            req.title.empty() ? std::string(kDefaultFileTitle) : req.title, Value(),
                            {ui::sayItem(1, 1, "Cale si nume fisier:"), get}, 1, finish);
  tk.setExitKey(w.get(),
                ui::Key{key::Enter, kEnterFileDialog,
                        [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  bool accepted = tk.popupWindow(w).logical();
  // Stored before the answer is looked at, so a cancelled dialog updates the remembered name too.
  remembered = h_PadR(name->str(), kDialogNameWidth);
  if (!accepted) return std::nullopt;
  if (req.nameOnly) return trimBlanks(name->str());
  return text;
}

}  // namespace qv::scripts
