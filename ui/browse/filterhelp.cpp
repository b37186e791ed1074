// The F1 help pages of the browse filters.
//
// Layer: ui. See filterhelp.h.
#include "ui/browse/filterhelp.h"
#include "core/columns/columns.h"

namespace qv::ui {

// Dot and Car share one title because both match by pattern; their wildcards are told apart in the
// page's lines.
std::string filterHelpTitle(FilterHelp kind) {
  switch (kind) {
    case FilterHelp::Dot:
    case FilterHelp::Car:
      return "SELECTARE DUPA MODEL";
    case FilterHelp::Date:
      return "SELECTARE DATA";
    case FilterHelp::Num:
      return "SELECTARE NUMAR";
    case FilterHelp::EqNe:
      return "SELECTARE DUPA CONDITIE";
    case FilterHelp::Code:
      return "SELECTARE COD SAU NUME";
    case FilterHelp::Name:
      return "SELECTARE NUME";
  }
  // The switch has no default, so a compiler can warn when a new kind lacks its case. This return
  // serves values outside the enumeration.
  return "";
}

// These texts state the rules that the match functions apply, so a change of a wildcard or sign in
// filter_match.cpp must be repeated here. An empty string in a list is a blank line on the page.
std::vector<std::string> filterHelpLines(FilterHelp kind) {
  switch (kind) {
    case FilterHelp::Dot:
      return {"Se afiseaza liniile care incep cu modelul tastat.",
              "    . - inlocuieste orice caracter din coloana ", "",
              "Exemplu: filtru 'A.1'  selecteaza  A01, AB1, A11"};
    // The example includes "A 1" because '*' accepts a blank; with 'A#1' that value would drop
    // out, which is the difference between the two wildcards.
    case FilterHelp::Car:
      return {"Se afiseaza liniile care incep cu modelul tastat.",
              "    * - inlocuieste orice caracter din coloana ",
              "    # - inlocuieste orice caracter din coloana ",
              "        in afara de spatiu (' ')",
              "",
              "Exemplu: filtru 'A*1'  selecteaza  A01, AB1, A 1"};
    case FilterHelp::Date:
      return {"Se afiseaza datele care incep cu modelul tastat.",
              "    . - inlocuieste orice cifra a datei", "",
              "Exemplu: filtru '..03'  selecteaza  zilele din martie"};
    // The comparisons are strict, so '>1000' leaves out 1000 itself, as hFnum does.
    case FilterHelp::Num:
      return {"Se tasteaza o conditie urmata de un numar:",
              "    > - mai mare     < - mai mic",
              "    = - egal         # - diferit",
              "    fara semn: egal",
              "",
              "Exemplu: filtru '>1000'  selecteaza  1500, 2000"};
    case FilterHelp::EqNe:
      return {"Se tasteaza inceputul valorii sau o conditie:",
              "    =text - valoarea este exact text", "    #text - valoarea este diferita de text",
              "", "Exemplu: filtru '#BUC'  selecteaza  tot in afara de BUC"};
    case FilterHelp::Code:
      return {"Se tasteaza inceputul codului sau al numelui.", "",
              "Exemplu: filtru 'CL'  selecteaza  CLUJ, CL01"};
    // The example finds 'Pix rosu' although the filter is in capitals, because hFname ignores case
    // and searches inside the text.
    case FilterHelp::Name:
      return {"Se afiseaza liniile care contin textul tastat",
              "oriunde in coloana (litere mari sau mici).",
              "    =text - contine text     #text - nu contine text", "",
              "Exemplu: filtru 'ROS'  selecteaza  'Pix rosu', 'Rosie'"};
  }
  return {};
}

// The caller gives just the top left corner; the other two coordinates are left unset when the
// message window is made.
void showHelp(Toolkit& tk, int top, int left, const std::string& title,
              const std::vector<std::string>& lines) {
  auto w = tk.newMessage("O", top, left, std::nullopt, std::nullopt, title, Value::chr(col::HELP),
                         lines);
  tk.popupWindow(w);
}

namespace {
// The column callbacks go through here, which gives their pages the same place, row 5 and column
// 10, wherever the column stands. Title and lines come from the same kind and so cannot disagree.
void page(Toolkit& tk, FilterHelp kind) {
  showHelp(tk, 5, 10, filterHelpTitle(kind), filterHelpLines(kind));
}
}  // namespace

// The column parameter is there for the signature of FColumn::f1; the page depends on the kind of
// filter alone, so one callback can serve many columns.
void hHdot(Toolkit& tk, FColumn&) {
  page(tk, FilterHelp::Dot);
}
void hHcar(Toolkit& tk, FColumn&) {
  page(tk, FilterHelp::Car);
}
void hHdate(Toolkit& tk, FColumn&) {
  page(tk, FilterHelp::Date);
}
void hHnum(Toolkit& tk, FColumn&) {
  page(tk, FilterHelp::Num);
}
void hHeqne(Toolkit& tk, FColumn&) {
  page(tk, FilterHelp::EqNe);
}
void hHcode(Toolkit& tk, FColumn&) {
  page(tk, FilterHelp::Code);
}
void hHname(Toolkit& tk, FColumn&) {
  page(tk, FilterHelp::Name);
}

}  // namespace qv::ui
