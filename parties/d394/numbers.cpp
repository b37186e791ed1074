// Invoice numbers of the declaration 394.
//
// Layer: parties. See numbers.h.
#include "parties/d394/numbers.h"

#include <cstdio>

#include "core/columns/columns.h"
#include "core/params.h"
#include "parties/d394/classify.h"
#include "parties/d394/correspondence.h"
#include "parties/d394/d394_common.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

namespace qv::parties::d394 {
namespace {

// A model has three marks, "#" to keep and "_" to drop a character of the series, then "-", then
// up to five "#", one for each leading character moved from the number. "##_-##" and "___-" are
// valid.
bool validModel(const std::string& m) {
  if (m.size() < 4 || m.size() > 9 || m[3] != '-') return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (m[i] != '#' && m[i] != '_') return false;
  return m.find_first_not_of('#', 4) == std::string::npos;
}

std::string text(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  Value v = pos ? t.get(pos) : Value();
  return v.isText() ? v.str() : "";
}

Date date(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  Value v = pos ? t.get(pos) : Value();
  return v.isDate() ? v.date() : Date();
}

// A formula of x2 over the two numbers: its text, or nullopt.
std::optional<std::string> evaluate(Runtime& rt, const std::string& formula,
                                    const std::string& special, const std::string& invoice) {
  // The two private variables are the names x2's formulas refer to; they are declared inside this
  // frame.
  Runtime::Frame frame(rt, "H_TRSFNRFAC");
  rt.declarePrivate("xF_NrRegSp", Value::chr(special));
  rt.declarePrivate("xF_NrFac", Value::chr(invoice));
  Runtime::Outcome out = rt.protect([&] { return rt.eval(formula); });
  // A result that is not text is a failure, so "1 + 1" gives nullopt just as a formula with an
  // error does.
  if (!out.ok || !out.value.isText()) return std::nullopt;
  return out.value.str();
}

}  // namespace

// Reads the parameters once per run state and returns a reference into it, so later calls see
// whatever run.models then holds.
const std::vector<std::pair<std::string, std::string>>& splitModels(Runtime& rt) {
  D394Run& run = d394Run(rt);
  if (run.modelsRead) return run.models;
  // Set before reading, so a bad line is reported once and not on every split.
  run.modelsRead = true;
  ParamPairs pairs;
  (void)xparam_Sct(rt, kParamSubMemo, "D394T", pairs);
  for (int n = 1; n <= 30; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "SERIE_%02d", n);
    Value v;
    // Gaps in the numbering are allowed: a missing or empty entry is passed over.
    if (!xparam_Gv(pairs, name, &v) || v.empty()) continue;
    const auto* items = v.isArray() ? &v.arrayRef()->items : nullptr;
    if (!items || items->size() != 2 || !(*items)[0].isText() || (*items)[0].str().size() != 3 ||
        !(*items)[1].isText() || !validModel((*items)[1].str())) {
      showError(rt, std::string("Functia h_SplitNrFac(),Tabela SERIE, eroare in linia: ") + name);
      continue;
    }
    run.models.emplace_back((*items)[0].str(), (*items)[1].str());
    // "~~~" accepts every series of three characters, so models after it could never be reached.
    if (run.models.back().first == "~~~") break;
  }
  // The closing model guarantees that a series of three characters finds a match in splitNumber.
  if (run.models.empty() || run.models.back().first != "~~~")
    run.models.emplace_back("~~~", "___-");
  return run.models;
}

// The first pattern that accepts the series decides, so the order of the models matters. The
// series must have three characters, since they are indexed directly.
NumberSplit splitNumber(const std::vector<std::pair<std::string, std::string>>& models,
                        const std::string& series, const std::string& number) {
  NumberSplit out;
  for (const auto& [pattern, model] : models) {
    if (!cmpChei(series, pattern)) continue;
    // This model ignores the series and cuts after the last non-digit: "AB/0012" gives "AB/" and
    // "0012".
    if (model == "___-") {
      const std::string n = trimBlanks(number);
      std::size_t last = n.find_last_not_of("0123456789");
      if (last == std::string::npos) {
        out.number = n;
      } else {
        out.series = n.substr(0, last + 1);
        out.number = last + 1 == n.size() ? "0" : n.substr(last + 1);
      }
    } else {
      std::string kept;
      for (std::size_t i = 0; i < 3; ++i)
        if (model[i] == '#') kept += series[i];
      // The model's length less its first four characters is the count to move, 2 for "##_-##",
      // limited to what the number has.
      const std::string moved = number.substr(0, std::min(number.size(), model.size() - 4));
      out.series = kept;
      if (!kept.empty() && !moved.empty()) out.series.push_back('-');
      out.series.append(moved);
      out.number = number.substr(moved.size());
      if (out.number.empty()) out.number.assign(1, '0');
    }
    break;
  }
  // Restores the width of the number given, with blanks on the left.
  out.number = padLeft(trimBlanks(out.number), number.size());
  return out;
}

TransformedNumber transformNumber(Runtime& rt, const std::string& journal, Date when,
                                  const std::string& special, const std::string& invoice) {
  TransformedNumber out;
  // Formulas receive these padded forms, so "5" arrives as "5     " and a formula has to trim it
  // if the blanks matter.
  const std::string nr = padRight(invoice, 6), sp = padRight(special, 15);
  TableVisit visit(rt, "x2");
  table::Table* t = visit.table();
  if (!t) return {"", "", "Eroare deschidere fisier Numerotare documente!", false};
  const std::string journalCut = rtrimBlanks(journal);
  (void)t->setOrder(0);
  bool found = false;
  for (Status s = t->goTop(); s.ok() && !t->eof() && !found; s = t->skip(1)) {
    if (t->deleted()) continue;
    const Date from = date(*t, col::SX2A1), to = date(*t, col::SX2A2);
    const std::string head = rtrimBlanks(text(*t, col::SX2B1));
    const std::string low = trimBlanks(text(*t, col::SX2E1)),
                      high = trimBlanks(text(*t, col::SX2E2));
    const std::string n = trimBlanks(nr);
    // An empty journal prefix or lower limit accepts everything, and an empty upper limit sets no
    // bound. The limits compare as text, character by character: "5" is above "000100", so leading
    // zeros count.
    if (from > when || to < when || journalCut.compare(0, head.size(), head) != 0 ||
        sp.substr(0, 3) != padRight(text(*t, col::SX2D0), 3).substr(0, 3) || n < low ||
        (!high.empty() && n > high))
      continue;
    found = true;
    const std::string f1 = trimBlanks(text(*t, "SX2F1")), f2 = trimBlanks(text(*t, "SX2F2"));
    std::optional<std::string> r1 =
        f1.empty() ? std::optional<std::string>("") : evaluate(rt, f1, sp, nr);
    // The defaults differ: without a first formula the first result is empty, without a second one
    // the padded invoice number passes through.
    std::optional<std::string> r2 =
        f2.empty() ? std::optional<std::string>(nr) : evaluate(rt, f2, sp, nr);
    // One failed formula discards both results, even if the other gave a text.
    if (!r1 || !r2) return {"", "", "Eroare formule in Numerotare documente!", false};
    out.first = *r1;
    out.second = *r2;
  }
  // A number outside every range is no error: it is returned padded, with an empty first result.
  if (!found) out.second = nr;
  return out;
}

}  // namespace qv::parties::d394
