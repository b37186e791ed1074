// The print utility: see listutility.h.
//
// Layer: output.
#include "output/listutility.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/core_state.h"
#include "output/commands.h"
#include "output/listdriver.h"
#include "output/sysprinters.h"
#include "platform/formula/runtime.h"
#include "platform/os/env.h"
#include "platform/term/keys.h"
#include "platform/value/datefmt.h"
#include "ui/form.h"
#include "ui/listwin.h"
#include "ui/menu.h"
#include "ui/toolkit.h"

namespace qv::output {

namespace {

std::string trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string text(table::Table& t, const char* f) {
  int p = t.fieldPos(f);
  Value v = p ? t.get(p) : Value();
  return v.isText() ? trim(v.str()) : std::string();
}
int number(table::Table& t, const char* f) {
  int p = t.fieldPos(f);
  Value v = p ? t.get(p) : Value();
  return v.isNum() ? static_cast<int>(v.num()) : 0;
}

std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string lowerFirst(std::string n) {
  if (!n.empty()) n[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(n[0])));
  return n;
}

}  // namespace

std::vector<ListEntry> readListCatalogue(table::Table& t, std::string_view appCode) {
  std::vector<ListEntry> out;
  std::string app = trim(appCode);
  bool all = app.empty() || app == "u";
  if (!t.goTop().ok()) return out;
  while (!t.eof()) {
    if (!t.deleted()) {
      ListEntry e;
      e.appCode = text(t, "APPL_CODE");
      e.code = text(t, "LISTCODE");
      e.name = text(t, "LISTNAME");
      int dp = t.fieldPos("LDATE");
      if (dp && t.get(dp).isDate()) e.date = t.get(dp).date();
      e.time = text(t, "LTIME");
      e.width = number(t, "PG_WIDTH");
      e.pageLength = number(t, "PG_LEN");
      e.pages = number(t, "PG_NB");
      e.printer = text(t, "LPRT");
      e.paper = text(t, "LPAP");
      e.seqLength = number(t, "LSEQ");
      if (!e.code.empty() && (all || e.appCode == app)) out.push_back(std::move(e));
    }
    if (!t.skip(1).ok()) break;
  }
  return out;
}

bool viewStoredList(const ListEntry& e, const std::string& listDir, const ListViewer& view,
                    std::string* error) {
  std::string file = listDir + e.code + ".LST";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (error) *error = "Lista nu mai EXISTA pe disc !";
    return false;
  }
  if (view) view(file, e.name, e.width + 2, e.pageLength);
  return true;
}

Status deleteStoredList(table::Table& t, const std::string& code, const std::string& listDir) {
  int pos = t.fieldPos("LISTCODE");
  if (pos == 0) return Status(StatusCode::Invalid, "LISTCODE");
  QV_TRY(t.goTop());
  while (!t.eof()) {
    if (!t.deleted() && trim(t.get(pos).str()) == code) {
      std::uint32_t rec = t.recNo();
      QV_TRY(t.lockRecord(rec));
      Status s = t.deleteRecord();
      Status u = t.unlockRecord(rec);
      QV_TRY(s);
      QV_TRY(u);
      std::error_code ec;
      std::filesystem::remove(listDir + code + ".LST", ec);
      return Status();
    }
    QV_TRY(t.skip(1));
  }
  return Status(StatusCode::NotFound, code);
}

bool execSpool(Runtime& rt, const std::string& command, const ListEntry& e,
               const std::string& listDir, const std::string& tmpDir, const std::string& station) {
  std::string path = listDir + e.code + ".LST";
  Value params = Value::array({Value::chr(command), Value::logical(true), Value::chr(e.code),
                               Value::chr(path), Value::chr(e.name), Value::chr(e.printer),
                               Value::chr(e.paper), Value::date(e.date), Value::chr(e.time)});
  rt.setVar("H_GCMDPARAM", params);
  if (runCommand(rt, command)) {
    Value p = rt.getVar("H_GCMDPARAM");
    if (p.isArray() && p.arrayRef()->items.size() >= 2 && p.arrayRef()->items[1].isLogical())
      return p.arrayRef()->items[1].logical();
    return true;
  }
  if (command != "PRINT1") return false;
  // LIST_IMPL: the system's print command on the list file; its answer goes
  // to a temporary file, erased afterwards.
  return runSpool(spoolCommand(path), tmpDir + "PRINT" + station + ".LST");
}

namespace {

bool g_utilityRunning = false;

// LIST_DPRINT: the page range asked, then LIST_PRINT.
void directPrint(ui::Toolkit& tk, OutputHost& host, const ListEntry& e) {
  if (e.pages <= 0) return;
  auto first = std::make_shared<Value>(Value::num(1));
  auto last = std::make_shared<Value>(Value::num(e.pages));
  auto gFirst = ui::newGet("PAG1", ui::bindValue(first), 5, 17, "999");
  auto gLast = ui::newGet("PAG2", ui::bindValue(last), 5, 23, "999");
  gFirst->postValidate = [first, last](ui::Get&, bool) {
    int f = static_cast<int>(first->num());
    return ui::hValid(f >= 1 && f <= static_cast<int>(last->num()), "Prima pagina > Ultima pagina");
  };
  int pages = e.pages;
  gLast->postValidate = [first, last, pages](ui::Get&, bool) {
    int l = static_cast<int>(last->num());
    if (l > pages) return ui::hValid(false, "Ultima pagina > nr.pagini din lista");
    return ui::hValid(l >= static_cast<int>(first->num()), "Prima pagina > Ultima pagina");
  };
  gFirst->cargo.status = gLast->cargo.status = ui::kGetValid;
  char format[32];
  std::snprintf(format, sizeof format, "%4d x %3d", e.pageLength, e.width);
  std::vector<ui::FormItem> items = {ui::sayItem(1, 2, "Cod lista:"),
                                     ui::sayItem(1, 17, e.code),
                                     ui::sayItem(2, 2, "Tip imprimanta:"),
                                     ui::sayItem(2, 17, e.printer),
                                     ui::sayItem(3, 2, "Tip hartie:"),
                                     ui::sayItem(3, 17, e.paper),
                                     ui::sayItem(4, 2, "Format pag:"),
                                     ui::sayItem(4, 17, format),
                                     ui::sayItem(5, 2, "Nr.pagina:"),
                                     gFirst,
                                     ui::sayItem(5, 21, "-"),
                                     gLast,
                                     ui::sayItem(6, 2, "Destinatia:"),
                                     ui::sayItem(6, 17, "IMPRIMANTA")};
  int rows = 9, cols = 44;
  int top = tk.wTop(rows), left = tk.wLeft(cols);
  auto w = ui::newGetWindow(tk, "", top, left, top + rows - 1, left + cols - 1,
                            "Listare " + lowerFirst(e.name), Value::chr("*"), items, 10);
  if (!tk.popupWindow(w).logical()) return;
  Printer printer(host.context);
  std::string error;
  if (!printStoredList(printer, e, host.context.listDir + e.code + ".LST",
                       static_cast<int>(first->num()), static_cast<int>(last->num()), &error) &&
      !error.empty())
    tk.mesErr(error, 0);
}

}  // namespace

void printUtility(ui::Toolkit& tk, Runtime& rt) {
  if (g_utilityRunning) return;
  g_utilityRunning = true;
  struct Guard {
    ~Guard() { g_utilityRunning = false; }
  } guard;
  OutputHost host = hostFromRuntime(rt);
  int slot = slotOf(rt, "lst");
  auto& reg = coreState(rt).registry;
  if (slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return;
  const CatalogueEntry& entry = reg[static_cast<std::size_t>(slot - 1)];
  std::string tmpDir;
  int tmpSlot = slotOf(rt, "tmp");
  if (tmpSlot > 0 && static_cast<std::size_t>(tmpSlot) <= reg.size())
    tmpDir = reg[static_cast<std::size_t>(tmpSlot - 1)].dir;
  std::unique_ptr<table::Table> lst;
  if (!table::Table::open(Env::posix(), entry.file + ".DBF", {false, false}, nullptr, &lst).ok()) {
    tk.mesErr("Fisierul " + entry.file + ".DBF nu poate fi deschis !", 0);
    return;
  }
  rt.setVar("H_DOCUTIL", Value::chr("uimprim"));
  rt.setVar("H_DOCOPEL", Value::chr("uimprim"));
  std::string app = rt.getVar("H_APPLCODE").isText() ? rt.getVar("H_APPLCODE").str() : "";
  auto entries = std::make_shared<std::vector<ListEntry>>(readListCatalogue(*lst, app));
  auto cell = [entries](int row, auto get) {
    if (row < 1 || row > static_cast<int>(entries->size())) return Value::chr("");
    return Value::chr(get((*entries)[static_cast<std::size_t>(row - 1)]));
  };
  std::vector<ui::LColumn> cols = {
      ui::newLColumn(
          Value::chr("Ap"),
          [cell](int r) { return cell(r, [](const ListEntry& e) { return pad(e.appCode, 2); }); }),
      ui::newLColumn(
          Value::chr("Id.lista"),
          [cell](int r) { return cell(r, [](const ListEntry& e) { return pad(e.code, 8); }); }),
      ui::newLColumn(
          Value::chr("       Nume lista        "),
          [cell](int r) { return cell(r, [](const ListEntry& e) { return pad(e.name, 25); }); }),
      ui::newLColumn(Value::chr("  Data - Ora  "),
                     [cell](int r) {
                       return cell(r, [](const ListEntry& e) {
                         return pad(dtocFormat(e.date, "yy.mm.dd") + " " + e.time, 14);
                       });
                     }),
      ui::newLColumn(
          Value::chr("Imprimanta"),
          [cell](int r) { return cell(r, [](const ListEntry& e) { return pad(e.printer, 10); }); }),
      ui::newLColumn(
          Value::chr("Tip hartie"),
          [cell](int r) { return cell(r, [](const ListEntry& e) { return pad(e.paper, 10); }); }),
      ui::newLColumn(Value::chr("Npg"), [cell](int r) {
        return cell(r, [](const ListEntry& e) {
          char b[8];
          std::snprintf(b, sizeof b, "%3d", e.pages);
          return std::string(b);
        });
      })};
  for (;;) {
    auto w = ui::newListWindow(tk, "", std::nullopt, std::nullopt, std::nullopt,
                               std::string("Utilitar de imprimare"), Value::chr("*"), cols,
                               static_cast<int>(entries->size()));
    tk.setExitKey(w.get(),
                  ui::Key{key::Enter, "Enter      - Operatii",
                          [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
    if (!tk.popupWindow(w).logical()) break;
    auto row = ui::listChoice(*w);
    if (!row) break;
    const ListEntry e = (*entries)[static_cast<std::size_t>(*row - 1)];
    std::vector<ui::PCmd> menu = {ui::newPCmd("Imprimare directa "), ui::newPCmd("Utilitare "),
                                  ui::newPCmd("Vizualizare "), ui::newPCmd("Stergere "),
                                  ui::newPCmd("Esc-revenire ")};
    auto pd = ui::newPullDown(tk, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              std::string("Utilitar de imprimare"), Value::chr("*"), menu);
    tk.setExitKey(pd.get(),
                  ui::Key{key::Enter, "Enter      - Executare operatie",
                          [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
    if (!ui::pullDownWindow(tk, pd).logical()) continue;
    int op = ui::pullDownItem(*pd);
    std::string error;
    if (op == 1) {
      directPrint(tk, host, e);
    } else if (op == 2) {
      if (!execSpool(rt, "PRINT1", e, host.context.listDir, tmpDir, host.station))
        tk.mesErr("Lansare imprimare nereusita !", 0);
    } else if (op == 3) {
      if (!viewStoredList(e, host.context.listDir, host.view, &error)) tk.mesErr(error, 0);
    } else if (op == 4) {
      std::string answer;
      if (tk.mesQry("Stergeti ? [D/N] : ", "DN", answer) && answer == "D") {
        Status s = deleteStoredList(*lst, e.code, host.context.listDir);
        if (!s.ok()) tk.mesErr(s.toString(), 0);
        *entries = readListCatalogue(*lst, app);
      }
    } else {
      break;
    }
  }
  lst->close();
}

}  // namespace qv::output
