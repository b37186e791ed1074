// The section editor, export and import.
//
// Layer: scripts/doctypes. See section_editor.h.
#include "scripts/doctypes/section_editor.h"

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/status_text.h"
#include "core/tables.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "entity/screens.h"
#include "output/printjob.h"
#include "platform/os/textfile.h"
#include "scripts/doctypes/editor_aids.h"
#include "scripts/doctypes/formula_section.h"
#include "scripts/doctypes/print_form.h"
#include "scripts/doctypes/process.h"
#include "scripts/doctypes/sections.h"
#include "scripts/doctypes/texts.h"
#include "scripts/doctypes/type_actions.h"
#include "ui/memo/memoedit.h"
#include "ui/menu/menu.h"
#include "ui/pickers/filemanager.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::doctypes {
namespace {

// Moves the text of one section between a document type's record and either the memo window or a
// text file. The editor and the import both end in storeSection, which packs the text into the
// DESCR container, refreshes the OK flags from a check and saves the record, while the export only
// reads. The two menus pick their entries by the model letter and call these functions. Data
// passes between the steps through the TDOC_ variables, so each entry point opens a frame,
// declares the buffer and reads the record before it touches a section.
constexpr char kPostingHeader[] =
    "// Jurnal Tip doc Nr.doc Data   Explicatii  ContDB        ContCR         Valoare     Titlu DB"
    "    Titlu CR\r\n"
    "// C,5    C,5     C,6    D,8    C,40        C,11          C,11           N15.2       C,50  "
    "      C,50    \r\n"
    "// ------------------------------------------------------------------------------------------"
    "------------\r\n";

// Reads the TDOC_ variable and not the table, so it needs a buffer that was read before and sees
// changes that are not saved yet.
std::string buffer(Runtime& rt, const char* field) {
  return rt.getVar(std::string("TDOC_") + field).str();
}

// The check of a section's stored text, with the OK flags it sets.
std::optional<std::string> check(Runtime& rt, const std::string& section,
                                 const std::string& container, std::string& ok, int linesPerPage) {
  // Shared by the FORMULE and MODEL branches, because a form is checked against the fields it
  // uses. Both texts come from the same container, so a text just stored is checked with its
  // current partner.
  auto formCheck = [&]() {
    const int width = static_cast<int>(rt.getVar("TDOC_LATXT").num());
    // A text width of zero or less sets no limit of its own and is checked as 999 columns; a width
    // of 80 is passed as 80.
    std::optional<std::string> e = checkForm(
        rt, sectionOf(container, kForm), sectionOf(container, kFields), width > 0 ? width : 999);
    ok = withFlag(ok, kForm, !e);
    return e;
  };
  // Sections that have a formula kind end here, so the two branches below see only names for which
  // sectionKind gives nothing.
  if (std::optional<SectionKind> kind = sectionKind(section)) {
    std::optional<SectionError> e = checkSection(rt, sectionOf(container, section), *kind);
    ok = withFlag(ok, section, !e);
    if (e) return "EROARE: " + e->reason + errorPosition(*e);
    return std::nullopt;
  }
  if (section == kFields) {
    std::optional<std::string> e = checkFields(rt, sectionOf(container, kFields), linesPerPage);
    ok = withFlag(ok, kFields, !e);
    // When the fields fail, their error is returned and the form is not checked, so the MODEL flag
    // keeps its old state. When they pass, an error of the form becomes the result, although the
    // section being stored is FORMULE.
    return e ? e : formCheck();
  }
  if (section == kForm) return formCheck();
  // The other sections have no check: they report no error and leave the flags as they came in.
  return std::nullopt;
}

}  // namespace

StoreResult storeSection(Runtime& rt, const entity::EntityDef& def, const std::string& section,
                         const std::string& text, int linesPerPage, bool import,
                         const std::string& actionLabel) {
  StoreResult r;
  std::string container = buffer(rt, col::DESCR);
  if (!putSection(container, section, text)) {
    r.tooLong = true;
    tell(rt, import ? text::kTooLongImport : text::kTooLong);
  }
  // Starts from the record's present flags, since the check changes only those of the section
  // stored and, for FORMULE, of the form.
  std::string ok = buffer(rt, col::OK);
  r.error = check(rt, section, container, ok, linesPerPage);
  if (r.error) tell(rt, *r.error);
  // The container and its flags enter the buffer together, before the save, so a stored text is
  // not paired with the flags of the text it replaced.
  rt.setVar("TDOC_DESCR", Value::memo(container));
  rt.setVar("TDOC_OK", Value::chr(ok));
  r.saved = entity::saveEdit(rt, def, actionLabel);
  return r;
}

// The result ends in a blank in each case. A section without a label of its own gives its name, so
// the log step still tells which one it was.
std::string transferLabel(const std::string& section) {
  if (section == kForm) return "Formular ";
  if (section == kFields) return "Formule de model ";
  if (section == kPosting) return "Formule de contare ";
  if (section == kFreeText) return "Text liber ";
  if (section == kValidation) return "Formule de validare ";
  return section + " ";
}

// If the filter keeps letters, code "AB", model 'A' and the form in the directory "T/" give
// "T/AB___AM1.TXT". A section without a suffix gives nullopt before any name is built.
std::optional<std::string> exportName(const std::string& tempDir, const std::string& code,
                                      char model, const std::string& section) {
  const char* suffix = section == kFreeText     ? "E1"
                       : section == kValidation ? "V"
                       : section == kForm       ? "M1"
                       : section == kFields     ? "M2"
                       : section == kPosting    ? "C"
                                                : nullptr;
  if (!suffix) return std::nullopt;
  // The code and the model letter pass the list codes' filter: whatever the
  // type's record holds, the name stays a plain one in the folder.
  std::string name = output::filterListCode(rtrimBlanks(code));
  // Only short codes are changed: "AB" becomes "AB___", while one longer than five characters
  // stays whole.
  if (name.size() < 5) name.append(5 - name.size(), '_');
  std::string letter = output::filterListCode(std::string(1, model));
  return tempDir + name + (letter.empty() ? "_" : letter) + suffix + ".TXT";
}

std::string exportText(const std::string& section) {
  // Has to be taken from the original text, because physicalLines returns the same single line for
  // "a" and for "a" with a line break after it.
  const bool endsWithBreak = section.ends_with("\r\n") || section.ends_with("\n");
  std::vector<std::string> lines;
  for (std::string line : physicalLines(section)) {
    // The body runs before the test so that an empty line still gives one output line. A line of
    // 300 characters gives pieces of 254 and 46, and one of exactly 254 gives a single piece.
    do {
      lines.push_back(rtrimBlanks(line.substr(0, 254)));
      line = line.size() > 254 ? line.substr(254) : std::string();
    } while (!line.empty());
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    // The break after the last line depends on the original ending: two lines without a final
    // break get one CR LF, and with it they get two.
    if (i + 1 < lines.size() || endsWithBreak) out += "\r\n";
  }
  return out;
}

bool exportSection(Runtime& rt, const entity::EntityDef& def, const std::string& section) {
  Runtime::Frame frame(rt, "TDOC_EXP");
  entity::declareBuffer(rt, def);
  if (!entity::readBuffer(rt, def)) return false;
  const std::string model = buffer(rt, col::MODEL);
  // An empty model counts as the blank model here, as it does in the import and the menus.
  std::optional<std::string> name = exportName(catalogueDir(rt, "tmp"), buffer(rt, col::COD),
                                               model.empty() ? ' ' : model[0], section);
  if (!name) return false;
  OpContext ctx = logContext(rt);
  ctx.oper = 'O';
  ctx.text = "Export " + transferLabel(section);
  // Kept outside the callback, which can return only true or false, so that the reason of a failed
  // write can still be shown after the log step.
  Status s = Status::Ok();
  bool written = loggedChange(runLog(rt), ctx, [&] {
    s = replaceFile(runEnv(rt), *name, exportText(sectionOf(buffer(rt, col::DESCR), section)));
    return s.ok();
  });
  if (!s.ok()) tell(rt, *name + ": " + statusText(s));
  return written;
}

bool importSection(Runtime& rt, const entity::EntityDef& def, const std::string& section,
                   std::string file) {
  Runtime::Frame frame(rt, "TDOC_IMP");
  // Declared inside the new frame and before the record is read, as the editor does with its own
  // operation letter.
  rt.declarePrivate("X_OPER", Value::chr("I"));
  entity::declareBuffer(rt, def);
  if (!entity::readBuffer(rt, def)) return false;
  const std::string model = buffer(rt, col::MODEL);
  if (file.empty()) {
    if (ui::Toolkit* tk = ui::uiOf(rt)) {
      // The user picks the text file in the temporary directory.
      auto w = ui::newFileMan(*tk, "", 3, 10, std::nullopt, std::nullopt, Value::chr("*"),
                              catalogueDir(rt, "tmp") + "*.TXT");
      ui::setFileManTitle(*w, rtrimBlanks(upperAscii(transferLabel(section))));
      Value v = tk->popupWindow(w);
      // Only a logical true from the window counts as a choice; any other result ends the import
      // with nothing read or stored.
      if (!v.isLogical() || !v.logical()) return false;
      file = ui::fileManChoice(*w);
    } else {
      // Without a screen the import looks for the file that the export of the same type and
      // section writes. A section that is not exported gives an empty name, which is reported
      // below as not found.
      file = exportName(catalogueDir(rt, "tmp"), buffer(rt, col::COD),
                        model.empty() ? ' ' : model[0], section)
                 .value_or("");
    }
  }
  std::string text;
  Status s =
      file.empty() ? Status(StatusCode::NotFound, "") : readWholeFile(runEnv(rt), file, &text);
  if (!s.ok()) {
    tell(rt, file + ": " + statusText(s));
    return false;
  }
  // The page length is fixed at 100 lines because the import may run with no screen to measure.
  StoreResult r =
      storeSection(rt, def, section, text, 100, true, "Import " + transferLabel(section));
  if (!r.saved.ok() && !r.saved.message.empty()) tell(rt, r.saved.message);
  // The result tells only whether the record was saved. A section that fails its check is still
  // imported and returns true, with its flag set.
  return r.saved.ok();
}

bool sectionEditor(Runtime& rt, const entity::EntityDef& def, const std::string& section, char op) {
  ui::Toolkit* tk = ui::uiOf(rt);
  // Access is tested for the operation letter and the section before the record is read, so a
  // refusal leaves the buffer untouched.
  if (!tk || !x_AccesTest(rt, std::string(1, op), section, gateTableOf(rt, "tdoc"))) return false;
  Runtime::Frame frame(rt, "TDOC_OPFORM");
  rt.declarePrivate("X_OPER", Value::chr(std::string(1, op)));
  entity::declareBuffer(rt, def);
  if (!entity::readBuffer(rt, def)) return false;
  const std::string container = buffer(rt, col::DESCR);
  std::string text = sectionOf(container, section);
  const std::string fields = sectionOf(container, kFields);
  // The external editor replaces only the text shown next. Its result still goes through the memo
  // window, and is stored only when the user accepts it there; if nothing comes back, the stored
  // text is shown.
  if (externalEditorExists(rt) && chooseExternal(rt, op, section))
    if (std::optional<std::string> back = externalEdit(rt, op, section, text, fields)) text = *back;
  // An empty posting section opens for editing with the column guide already in place. Viewing
  // does not add it, so an empty section is shown as empty.
  if (op == 'E' && section == kPosting && text.empty()) text = kPostingHeader;
  ui::MemoSettings ms;
  ms.mode = op == 'E' ? 'E' : 'V';
  ms.lineWidth = 254;
  // Form lines may be wider than the usual 254: a text width of 300 gives 300, and a width of 80
  // still gives 254.
  if (section == kForm)
    ms.lineWidth = std::max(254, static_cast<int>(rt.getVar("TDOC_LATXT").num()));
  auto w = ui::newMemo(*tk, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       rtrimBlanks(buffer(rt, col::DENUM)), Value(), text, ms);
  installEditorF1(rt, *tk, *w, section, fields, buffer(rt, col::NRJUR));
  Value accepted = tk->popupWindow(w);
  // Viewing ends here whatever the window returned, so only an accepted edit reaches the store.
  if (op != 'E' || !accepted.isLogical() || !accepted.logical()) return false;
  tk->mesHlp(text::kWait);
  // The page length for the FORMULE check follows the screen: a last row of 24 gives 22 lines.
  StoreResult r = storeSection(rt, def, section, ui::memoText(*w), tk->maxRow() - 2, false,
                               sectionAction(op, section));
  if (!r.saved.ok() && !r.saved.message.empty()) tell(rt, r.saved.message);
  return r.saved.ok();
}

}  // namespace qv::doctypes

namespace qv::doctypes {

// Model 'A' gets all eight entries, another letter from 'B' to 'Z' the three MODEL ones, and the
// blank model only CONTARE. The order depends on the model alone, and sectionsMenu relies on this
// when it marks entries by position.
std::vector<std::pair<std::string, std::string>> sectionEntries(char model, const std::string& ok) {
  std::vector<std::pair<std::string, std::string>> out;
  auto entry = [&](const char* caption, const char* section) {
    // A section with no flag position can never show "?", since no check sets a flag for it.
    const bool formula = flagPosition(section) != 0;
    out.push_back(
        {std::string(formula && flagged(ok, section) ? "?" : "\xFE") + " " + caption, section});
  };
  if (model == 'A') {
    entry("MACHETA/ Parametri", kMacheta);
    entry("MACHETA/ Text liber", kFreeText);
    entry("INITIALIZARE/ Formule", kInit);
    entry("VALIDARE/ Formule", kValidation);
  }
  if (model >= 'A' && model <= 'Z') {
    entry("MODEL/ Format pagina", kPageDescr);
    entry("MODEL/ Formular", kForm);
    entry("MODEL/ Formule", kFields);
  }
  if (model == ' ' || model == 'A') entry("CONTARE/ Formule", kPosting);
  return out;
}

// Offers for model 'A' the same five sections that exportName has a suffix for. An entry added
// here needs a suffix there, or its export returns false without writing.
std::vector<std::pair<std::string, std::string>> transferEntries(char model) {
  std::vector<std::pair<std::string, std::string>> out;
  auto entry = [&](const char* caption, const char* section) {
    out.push_back({std::string("\xFE ") + caption, section});
  };
  if (model == 'A') {
    entry("MACHETA/ Text liber", kFreeText);
    entry("VALIDARE/ Formule", kValidation);
  }
  if (model >= 'A' && model <= 'Z') {
    entry("MODEL/ Formular", kForm);
    entry("MODEL/ Formule", kFields);
  }
  if (model == ' ' || model == 'A') entry("CONTARE/ Formule", kPosting);
  return out;
}

bool sectionsMenu(Runtime& rt, const entity::EntityDef& def, char op, bool withRecord) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = entity::entityTable(rt, def);
  if (!tk || !t || t->eof()) return false;
  const std::string model = t->get(t->fieldPos(col::MODEL)).str();
  const char letter = model.empty() ? ' ' : model[0];
  auto entries = sectionEntries(letter, t->get(t->fieldPos(col::OK)).str());
  // Each entry opens its section in the editor, from the pull-down; after a
  // save the marks of the pull-down still open follow the record's flags.
  std::vector<ui::PCmd> items;
  // Each entry run overwrites this, so the result is that of the last one, not whether any of them
  // saved. The entries hold it by reference and must therefore not outlive this call.
  bool saved = false;
  if (withRecord)
    items.push_back(ui::newPCmd("Tip document", [&rt, &def, &saved, op](ui::Toolkit&, ui::Window&) {
      saved = op == 'E' ? entity::editEntity(rt, def) : entity::viewEntity(rt, def);
      return Value::logical(false);
    }));
  // Position of the first section entry: 1 after "Tip document", otherwise 0.
  const std::size_t first = items.size();
  for (const auto& e : entries)
    items.push_back(ui::newPCmd(e.first, [&rt, &def, &saved, section = e.second, op, letter, first,
                                          withRecord](ui::Toolkit&, ui::Window& w) {
      if (withRecord && !actsHere(rt)) return Value::logical(false);
      // The page format is numbers and not free text, so it opens in the record's form with its
      // own argument instead of the memo window.
      if (section == kPageDescr)
        saved = op == 'E' ? entity::editEntity(rt, def, kPageFormatArg)
                          : entity::viewEntity(rt, def, nullptr, kPageFormatArg);
      else
        saved = sectionEditor(rt, def, section, op);
      table::Table* now = entity::entityTable(rt, def);
      std::vector<ui::PCmd>* shown = ui::pullDownItems(w);
      if (now && !now->eof() && shown) {
        // Uses the letter read when the pull-down opened, so the new list matches the shown one
        // position by position even if the record's model has changed. With the record entry
        // first, marked[2] goes to item 3.
        auto marked = sectionEntries(letter, now->get(now->fieldPos(col::OK)).str());
        for (std::size_t i = 0; i < marked.size() && first + i < shown->size(); ++i)
          (*shown)[first + i].text = marked[i].first;
      }
      return Value::logical(false);
    }));
  auto w = ui::newPullDown(*tk, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           op == 'E' ? "Modificare" : "Vizualizare", Value::chr("POPUP"),
                           std::move(items), 1);
  (void)ui::pullDownWindow(*tk, w);
  return saved;
}

bool transferMenu(Runtime& rt, const entity::EntityDef& def, bool import) {
  ui::Toolkit* tk = ui::uiOf(rt);
  table::Table* t = entity::entityTable(rt, def);
  if (!tk || !t || t->eof()) return false;
  const std::string model = t->get(t->fieldPos(col::MODEL)).str();
  std::vector<ui::PCmd> items;
  bool done = false;
  for (const auto& e : transferEntries(model.empty() ? ' ' : model[0]))
    items.push_back(ui::newPCmd(
        e.first, [&rt, &def, &done, section = e.second, import](ui::Toolkit&, ui::Window&) {
          // As in the sections menu, the last entry run decides the result.
          done = import ? importSection(rt, def, section) : exportSection(rt, def, section);
          return Value::logical(false);
        }));
  items.push_back(ui::newPCmd(std::string(import ? "\xFE din DBF" : "\xFE in DBF sel."),
                              [&rt, &done, import](ui::Toolkit&, ui::Window&) {
                                // The DBF entry works through a user command and takes no section,
                                // so it is offered for every model.
                                done = runTableCommand(rt, import);
                                return Value::logical(false);
                              }));
  auto w = ui::newPullDown(*tk, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           import ? "Import" : "Export", Value::chr("POPUP"), std::move(items), 1);
  (void)ui::pullDownWindow(*tk, w);
  return done;
}

}  // namespace qv::doctypes
