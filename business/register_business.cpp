// Formula bindings of the shared business functions.
//
// Layer: business. See register_business.h.
#include "business/register_business.h"

#include <cmath>

#include "business/dialogs.h"
#include "business/evidence.h"
#include "business/interest_bands.h"
#include "business/number_ranges.h"
#include "business/record_walks.h"
#include "business/run_settings.h"
#include "business/vat_operations.h"
#include "core/interaction.h"
#include "core/params.h"
#include "core/shutdown.h"
#include "platform/formula/registry.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/bindings/native_block.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::business {
namespace {

// A message shown without a pause (the console without a screen).
void tell(Runtime& rt, const std::string& text) {
  if (text.empty()) return;
  if (ui::Toolkit* tk = ui::uiOf(rt))
    tk->mesErr(text);
  else
    showCoreMessage(rt, text);
}

std::string textOf(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

// ---- the VAT-operation table ----------------------------------------------

Value bldAvtvai(Runtime& rt, Args&) {
  ParamPairs pairs;
  for (int n = 1; n <= 30; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "OP_TVAI_%02d", n);
    pairs.push_back({name, Value()});
  }
  std::vector<std::optional<Value>> settings;
  if (xparam_Sct(rt, kParamSubMemo, "TVAI", pairs)) {
    for (int n = 1; n <= 30; ++n) {
      Value v;
      if (xparam_Gv(pairs, pairs[static_cast<std::size_t>(n - 1)].name, &v))
        settings.emplace_back(v);
      else
        settings.emplace_back(std::nullopt);
    }
  } else {
    settings.emplace_back(std::nullopt);
  }
  VatTable table = buildVatTable(settings);
  tell(rt, table.message);
  return valueOfVatRows(table.rows);
}

Value errAline(Runtime&, Args& a) {
  std::string why = vatRowError(textOf(a[0]), a[1]);
  if (!why.empty()) a.setRef(2, Value::chr(why));
  return Value::logical(!why.empty());
}

// The argument checks of the table's functions: the run ends on a failure.
struct VatArgs {
  VatRows rows;
  std::string journal, firm;
  std::optional<std::string> partner;
};

[[noreturn]] void refuse(Runtime& rt, const std::string& what, const std::string& fn) {
  h_End(rt, 1, "parametru " + what + " in " + fn + " !");
}

VatArgs vatArgs(Runtime& rt, const Args& a, const std::string& fn,
                std::initializer_list<const char*> firms, bool partner) {
  VatArgs out;
  Value table = rt.getVar("ATVAI");
  out.rows = vatRowsOf(table);
  if (!table.isArray() || out.rows.empty()) h_End(rt, 1, "tabela aTVAI nu este incarcata !");
  if (!a[0].isText() || (a[0].str() != "MV" && a[0].str() != "MR")) refuse(rt, "sJur", fn);
  out.journal = a[0].str();
  bool firmOk = false;
  for (const char* f : firms) firmOk = firmOk || (a[1].isText() && a[1].str() == f);
  if (!firmOk) refuse(rt, "TVAISoc", fn);
  out.firm = a[1].str();
  if (partner && !a[2].isNil()) {
    const std::string p = textOf(a[2]);
    if (!a[2].isText() || !(p == "D" || p == "N" || p == "&" || p == " " || p == "?"))
      refuse(rt, "TVAIPart", fn);
    out.partner = p;
  }
  return out;
}

Value getAtvair(Runtime& rt, Args& a) {
  VatArgs v = vatArgs(rt, a, "get_aTVAIR()", {"D", "N", "&", " "}, false);
  const VatRow* r = firstRowOf(v.rows, v.journal, v.firm);
  if (!r) h_End(rt, 1, v.journal + "/" + v.firm + " -absent din tabela aTVAI !");
  return r->lookUp ? Value::logical(*r->lookUp) : Value();
}

Value getLoptva(Runtime& rt, Args& a) {
  VatArgs v = vatArgs(rt, a, "get_lOpTva()", {"D", "N", " "}, true);
  std::vector<Value> codes;
  if (a[3].isArray()) codes = a[3].arrayRef()->items;
  return Value::array(offeredCodes(v.rows, v.journal, v.firm, v.partner, codes, textOf(a[4])));
}

Value valOptvai(Runtime& rt, Args& a) {
  VatArgs v = vatArgs(rt, a, "val_OpTVAI()", {"D", "N", " "}, true);
  if (!a[3].isText()) refuse(rt, "soptva", "val_OpTVAI()");
  CodeCheck c = checkCode(v.rows, v.journal, v.firm, v.partner, a[3].str(), textOf(a[4]));
  a.setRef(5, Value::chr(c.message));
  return Value::logical(c.allowed);
}

Value getStvaisoc(Runtime& rt, Args& a) {
  FirmVatStatus s = firmVatStatus(rt, a[0]);
  a.setRef(1, Value::chr(s.message));
  return s.status;
}

// ---- settings of the run ---------------------------------------------------

Value getCentru(Runtime& rt, Args& a) {
  const bool reload = a[1].isLogical() && a[1].logical();
  if (!a[0].isText()) {
    if (reload) businessRun(rt).centres.clear();
    return Value::chr("");
  }
  std::optional<std::string> kind = centreKind(rt, a[0].str(), reload);
  if (!kind) h_End(rt, 1, kCentreRefused + a[0].str());
  return Value::chr(*kind);
}

Value centHlpkey(Runtime& rt, Args& a) {
  const std::string mode = textOf(a[2]);
  if (mode == "s") {
    rememberCentre(rt, a[0], a[1]);
    return Value::logical(true);
  }
  if (mode == "q") return Value::chr(centreKeyQuery(rt, a[0], a[1]));
  return Value();
}

Value getBonf(Runtime& rt, Args& a) {
  return Value::chr(fiscalReceiptType(rt, a[0].isLogical() && a[0].logical()));
}

template <Limit kLimit>
Value allowedFn(Runtime& rt, Args& a) {
  Allowed r = workstationAllows(rt, kLimit, a[0]);
  tell(rt, r.message);
  return Value::logical(r.allowed);
}

// ---- evidence numbers and small helpers ------------------------------------

Value verifNrEvid(Runtime&, Args& a) {
  EvidenceCheck c = checkEvidenceNumber(textOf(a[0]));
  a.setRef(1, Value::chr(c.period));
  a.setRef(2, Value::chr(c.control));
  a.setRef(3, Value::chr(c.message));
  return Value::logical(c.ok);
}

Value esteNrEvid(Runtime&, Args& a) {
  return Value::logical(a[0].isText() && looksLikeEvidenceNumber(a[0].str()));
}

Value bldPict(Runtime&, Args& a) {
  return Value::chr(numericPicture(static_cast<int>(a[0].num()), static_cast<int>(a[1].num())));
}

Value hPadi(Runtime&, Args& a) {
  if (!a[0].isText()) return Value::chr("");
  return Value::chr(interleave(a[0].str(), a[1].isText() ? a[1].str() : std::string(" ")));
}

Value getTrandoc(Runtime& rt, Args& a) {
  std::vector<Value> out;
  for (const std::string& n :
       receiptsOfDocument(rt, textOf(a[0]), textOf(a[1]), a[2], textOf(a[3])))
    out.push_back(Value::chr(n));
  return Value::array(std::move(out));
}

std::function<bool()> blockTest(Runtime& rt, const Value& block) {
  return [&rt, block] {
    if (!block.isBlock()) return true;
    Value v = rt.callBlock(block, {});
    return v.isLogical() && v.logical();
  };
}

Value gridSetPosFn(Runtime& rt, Args& a) {
  const double n = a[0].num();
  const bool whole = a[0].isNum() && n > 0 && std::floor(n) == n;
  if (!whole || !gridSetPos(rt, static_cast<int>(n), textOf(a[1]), blockTest(rt, a[2])))
    h_End(rt, 1, kBadGridPosition);
  return Value();
}

Value gridEmptyFn(Runtime& rt, Args& a) {
  return Value::logical(gridEmpty(rt, textOf(a[0]), blockTest(rt, a[1])));
}

// X_FX: one level of a global key put aside and given back.
struct SavedGlobalKey {
  bool saved = false;
  int code = 0;
  ui::Key key;
};

Value xFx(Runtime& rt, Args& a) {
  ui::Toolkit* tk = ui::uiOf(rt);
  SavedGlobalKey& s = rt.ext<SavedGlobalKey>();
  const std::string op = textOf(a[0]);
  if (!tk) return Value::logical(true);
  if (op == "<") {
    const int code = static_cast<int>(a[1].num());
    FormulaRef f = a[3].isText() ? rt.compile(a[3].str()) : nullptr;
    ui::KeyAction action = [&rt, f](ui::Toolkit&, const ui::KeyCall&) {
      return f ? f->run(rt) : Value();
    };
    s.key = tk->setGlobalKey(ui::Key{code, textOf(a[2]), action});
    s.code = code;
    s.saved = true;
  } else if (op == ">" && s.saved) {
    tk->setGlobalKey(s.key.action ? s.key : ui::Key{s.code, "", nullptr});
    s.saved = false;
  }
  return Value::logical(true);
}

// ---- dialogs ---------------------------------------------------------------

Date dateOf(const Value& v) {
  return v.isDate() ? v.date() : Date();
}

// CALC_SCADENTA(cKind, dRef, dDue, [nTop], [nLeft])
Value calcScadenta(Runtime& rt, Args& a) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return a[2];
  const int top = a[3].isNum() ? static_cast<int>(a[3].num()) : 6;
  const int left = a[4].isNum() ? static_cast<int>(a[4].num()) : 24;
  return Value::date(dueDateDialog(rt, *tk, textOf(a[0]), dateOf(a[1]), dateOf(a[2]), top, left));
}

// GETDATATIPL(cKind, cTitle, @dDate, @cType)
Value getDataTipl(Runtime& rt, Args& a) {
  ui::Toolkit* tk = ui::uiOf(rt);
  Date date = dateOf(a[2]);
  std::string type = textOf(a[3]);
  if (!tk || !listKindDialog(rt, *tk, textOf(a[0]), textOf(a[1]), date, type))
    return Value::logical(false);
  a.setRef(2, Value::date(date));
  a.setRef(3, Value::chr(type));
  return Value::logical(true);
}

// VAL_TIPL(cKind, cType, dDate, dLast)
Value valTipl(Runtime&, Args& a) {
  std::string why =
      listKindError(textOf(a[0]), trimBlanks(textOf(a[1])), dateOf(a[2]), dateOf(a[3]));
  return Value::logical(ui::hValid(why.empty(), why));
}

// DOC_TIPINC(cTitle, nTotal, @nCash, @nCard, @nVoucher, @nChange)
Value docTipinc(Runtime& rt, Args& a) {
  CollectionSplit split{a[1].isNum() ? a[1].num() : 0, a[2].num(), a[3].num(), a[4].num(), 0};
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) split.total = 0;  // no screen, no collection
  const bool ok =
      tk ? splitCollection(
               *tk, a[0].isText() ? std::optional<std::string>(a[0].str()) : std::nullopt, split)
         : false;
  if (!ok) split = CollectionSplit{};
  a.setRef(2, Value::num(split.cash, 12, 2));
  a.setRef(3, Value::num(split.card, 12, 2));
  a.setRef(4, Value::num(split.voucher, 12, 2));
  a.setRef(5, Value::num(split.change, 12, 2));
  return Value::logical(ok);
}

Value docPrintw(Runtime& rt, Args&) {
  ui::Toolkit* tk = ui::uiOf(rt);
  return Value::chr(tk ? printDestination(rt, *tk) : std::string());
}

// ---- interest bands ----------------------------------------------------------

Value funiCitint(Runtime& rt, Args& a) {
  return readBands(rt, textOf(a[0]));
}

// PUT_X_INT(cCode, aBands, xArg, nSum1, nSum2)
Value putXInt(Runtime& rt, Args& a) {
  if (!rt.registry().find("COFCT") || a.count() < 2) return Value();
  // The message comes back through the fourth argument: an argument outside
  // every band is no band, and the sums stay as they are (no stop for a key).
  std::vector<Value> args{a[0], a[2], Value(), Value::chr("")};
  Value limit = rt.callFunction("COFCT", args, {3});
  Value bands = a[1];  // the array is shared: its rows change in place
  (void)addToBand(bands, limit.num(), a[3].num(), a[4].num());
  return Value();
}

template <std::size_t kSum>
Value bandSumBlock(Runtime&, Args& a) {
  Value bands = a[0];
  return ui::nativeBlock(
      [bands](Runtime&, std::vector<Value>& args) -> Value {
        const Value n = ui::argOf(args, 0);
        if (!bands.isArray() || !n.isNum()) return Value();
        const auto& rows = bands.arrayRef()->items;
        const double i = n.num();
        if (i < 1 || i > static_cast<double>(rows.size())) return Value();
        const Value& band = rows[static_cast<std::size_t>(i) - 1];
        if (!band.isArray() || band.arrayRef()->items.size() <= kSum) return Value();
        return band.arrayRef()->items[kSum];
      },
      kSum == 3 ? "{|n| aBands[n][4]}" : "{|n| aBands[n][5]}");
}

// ---- number ranges -------------------------------------------------------------

// X2_1SRINT(@cFlags, cJournal, dDate, cSeries)
Value x2SeriesRange(Runtime& rt, Args& a) {
  RangeResult r = findRange(rt, {textOf(a[1]), dateOf(a[2]), textOf(a[3]), {}, {}, {}});
  a.setRef(0, Value::chr(r.flags));
  return Value::logical(r.found);
}

// X2_2SRINT(@cFlags, cJournal, dDate, cKind, cSeries, cNrRS, cNrFac)
Value x2FullRange(Runtime& rt, Args& a) {
  RangeResult r = findRange(
      rt, {textOf(a[1]), dateOf(a[2]), textOf(a[4]), textOf(a[3]), textOf(a[5]), textOf(a[6])});
  tell(rt, r.message);
  a.setRef(0, Value::chr(r.flags));
  return Value::logical(r.found);
}

// X2_MAXNRRS / X2_MAXNRDOC([@cLast]): the number also handed back.
template <bool kInvoice>
Value x2MaxNumber(Runtime& rt, Args& a) {
  MaxNumber m = kInvoice ? maxInvoiceNumber(rt) : maxSpecialNumber(rt);
  tell(rt, m.message);
  a.setRef(0, Value::chr(m.number));
  return Value::chr(m.number);
}

Value x2Refusal(Runtime&, Args& a) {
  return Value::chr(rangeRefusal(textOf(a[0]), dateOf(a[1]), textOf(a[2])));
}

}  // namespace

void registerBusinessFunctions(Registry& reg) {
  reg.add("BLD_AVTVAI", &bldAvtvai, 0, 0);
  reg.add("ERR_ALINE", &errAline, 2, 3);
  reg.add("GET_ATVAIR", &getAtvair, 2, 2);
  reg.add("GET_LOPTVA", &getLoptva, 3, 5);
  reg.add("VAL_OPTVAI", &valOptvai, 4, 6);
  reg.add("GET_STVAISOC", &getStvaisoc, 1, 2);
  reg.add("GET_CENTRU", &getCentru, 1, 2);
  reg.add("CENT_HLPKEY", &centHlpkey, 3, 3);
  reg.add("GET_BONF", &getBonf, 0, 1);
  reg.add("H_GESTALLOWED", &allowedFn<Limit::Stores>, 1, 1);
  reg.add("H_TDOCALLOWED", &allowedFn<Limit::DocTypes>, 1, 1);
  reg.add("H_VERIFNREVID", &verifNrEvid, 1, 4);
  reg.add("H_ESTENREVID", &esteNrEvid, 1, 1);
  reg.add("GET_TRANDOC", &getTrandoc, 4, 4);
  reg.add("XGRID_SETPOS", &gridSetPosFn, 3, 3);
  reg.add("XGRID_EMPTY", &gridEmptyFn, 2, 2);
  reg.add("X_FX", &xFx, 1, 4);
  reg.add("BLD_PICT", &bldPict, 2, 2);
  reg.add("H_PADI", &hPadi, 1, 2);
  reg.add("CALC_SCADENTA", &calcScadenta, 3, 5);
  reg.add("GETDATATIPL", &getDataTipl, 4, 4);
  reg.add("VAL_TIPL", &valTipl, 4, 4);
  reg.add("DOC_TIPINC", &docTipinc, 2, 6);
  reg.add("DOC_PRINTW", &docPrintw, 0, 0);
  reg.add("FUNI_CITINT", &funiCitint, 1, 1);
  reg.add("PUT_X_INT", &putXInt, 5, 5);
  reg.add("CB_INT", &bandSumBlock<3>, 1, 1);
  reg.add("CB_INTV", &bandSumBlock<4>, 1, 1);
  reg.add("X2_1SRINT", &x2SeriesRange, 4, 4);
  reg.add("X2_2SRINT", &x2FullRange, 7, 7);
  reg.add("X2_MAXNRRS", &x2MaxNumber<false>, 0, 1);
  reg.add("X2_MAXNRDOC", &x2MaxNumber<true>, 0, 1);
  reg.add("X2_MESERR_NRDOC", &x2Refusal, 3, 3);
}

}  // namespace qv::business
