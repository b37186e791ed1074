// Report forms for formulas: see frm_value.h.
//
// Layer: output.
#include "output/frm_value.h"

#include <functional>
#include <memory>
#include <utility>

#include "core/textutil.h"
#include "platform/formula/runtime.h"

namespace qv::output {

namespace {

// A code block whose body is C++: the form's callbacks in the job's slots.
class NativeBlock final : public BlockData {
 public:
  using Fn = std::function<Value(std::vector<Value>& args)>;
  explicit NativeBlock(Fn fn) : fn_(std::move(fn)) {}
  Value call(Runtime&, std::vector<Value>& args) override { return fn_(args); }
  std::string_view text() const override { return "{|| FRM }"; }

 private:
  Fn fn_;
};

Value block(NativeBlock::Fn fn) {
  return Value::block(std::make_shared<NativeBlock>(std::move(fn)));
}

// Nil and "" stay apart: a missing text becomes nil, which textResult in jobvalue.cpp turns back
// into nullopt.
Value textOrNil(const std::optional<std::string>& t) {
  return t ? Value::chr(*t) : Value();
}

Value arg(const std::vector<Value>& a, std::size_t i) {
  return i < a.size() ? a[i] : Value();
}

std::string currentAlias(Runtime& rt) {
  if (!rt.registry().find("ALIAS")) return {};
  std::vector<Value> none;
  Value v = rt.callFunction("ALIAS", none);
  return v.isText() ? lowerAscii(trimBlanks(v.str())) : std::string();
}

Value call(Runtime& rt, const std::string& name) {
  if (!rt.registry().find(name)) return Value();
  std::vector<Value> none;
  return rt.callFunction(name, none);
}

// The name of the loader function of a table ("XF_VARIABILE"), or "".
std::string loaderName(std::string_view alias) {
  // A text like "NAME()" is cut to "NAME"; without a parenthesis find gives npos and substr keeps
  // the whole text, so "" stays "".
  std::string call = loaderCallFor(alias);
  return call.substr(0, call.find('('));
}

Value columnValue(const Column& c) {
  std::vector<Value> caption, values, pictures;
  for (const std::string& l : c.caption) caption.push_back(Value::chr(l));
  // An empty function leaves a nil in the list, so later values keep their places.
  for (const ValueFn& f : c.values)
    values.push_back(f ? block([f](std::vector<Value>&) { return f(); }) : Value());
  for (const auto& p : c.pictures) pictures.push_back(p ? Value::chr(*p) : Value());
  Value v = newColumnValue(Value::array(std::move(caption)), Value::array(std::move(values)),
                           Value::array(std::move(pictures)), Value());
  // newColumnValue has just set the width to the longest caption line; the form's own width has to
  // replace it before slot 9 of the job is set, because sync reads it from here.
  v.objectRef()->setSlot(4, Value::num(c.width));
  return v;
}

Value groupValue(const Group& g) {
  std::vector<Value> titles, footers, totals;
  for (const GroupTitleFn& f : g.titles)
    titles.push_back(f ? block([f](std::vector<Value>& a) {
      // JobObject::sync calls title blocks with (first, key) and footer blocks with (nil, key), so
      // the key is argument 1 in both.
      Value first = arg(a, 0);
      return textOrNil(f(first.isLogical() && first.logical(), arg(a, 1)));
    })
                       : Value());
  for (const FooterFn& f : g.footers)
    footers.push_back(f ? block([f](std::vector<Value>& a) { return textOrNil(f(arg(a, 1))); })
                        : Value());
  // The zero is a marker, not a start value: cellKind reads a number as TotalCell::Number and nil
  // as no kind.
  for (const auto& k : g.totals) totals.push_back(k ? Value::num(0) : Value());
  KeyFn key = g.key;
  Value keyBlock = key ? block([key](std::vector<Value>&) { return key(); }) : Value();
  return newGroupValue(Value::array(std::move(titles)), Value::array(std::move(footers)), keyBlock,
                       Value::logical(g.eject), Value::array(std::move(totals)),
                       Value::num(g.blankLines));
}

Value jobCallback(const JobFn& f) {
  if (!f) return Value();
  return block([f](std::vector<Value>&) {
    PrintJob unused;  // the form's callbacks move the table, not the job
    f(unused);
    return Value();
  });
}

}  // namespace

FrmLoadOptions frmRunOptions(Runtime& rt) {
  // The closures below keep this bare pointer and some end up in the job's blocks, so the runtime
  // must outlive both the options and the job.
  Runtime* r = &rt;
  FrmLoadOptions opt;
  opt.tableAlias = currentAlias(rt);
  // Nothing is evaluated here: the returned function keeps the text and evaluates it when it is
  // called.
  opt.compile = [r](const std::string& expr) -> ValueFn {
    return [r, expr] { return r->eval(expr, Reach::Script); };
  };
  opt.skip = [r] {
    std::vector<Value> one{Value::num(1)};
    if (r->registry().find("DBSKIP")) r->callFunction("DBSKIP", one);
  };
  // Without an EOF function, or with a result that is not logical, this says false, so a loop that
  // runs while it is true ends.
  opt.notAtEnd = [r] {
    Value v = call(*r, "EOF");
    return v.isLogical() && !v.logical();
  };
  std::string loader = loaderName(opt.tableAlias);
  if (!loader.empty() && rt.registry().find(loader))
    opt.loadVariables = [r, loader] { call(*r, loader); };
  return opt;
}

bool frmLoadInto(Runtime& rt, JobObject& job, std::string_view bytes, std::string* why) {
  FrmForm form;
  // Both ways to fail come before the first setSlot, and the form is loaded into a local PrintJob;
  // that is what keeps the job unchanged on failure.
  if (!parseFrm(bytes, &form, why)) return false;
  PrintJob pj;
  if (!frmLoad(pj, form, frmRunOptions(rt))) {
    if (why) *why = kFrmDamaged;
    return false;
  }
  std::vector<Value> titles, columns, groups;
  for (const TextFn& t : pj.titles)
    titles.push_back(t ? block([t](std::vector<Value>&) { return textOrNil(t()); }) : Value());
  for (const Column& c : pj.columns) columns.push_back(columnValue(c));
  for (const Group& g : pj.groups) groups.push_back(groupValue(g));
  job.setSlot(16, Value::num(pj.lineWidth));
  job.setSlot(17, Value::num(pj.pageLength));
  job.setSlot(20, Value::num(pj.leftOdd));
  job.setSlot(21, Value::num(pj.leftEven));
  job.setSlot(39, Value::num(pj.rightOdd));
  job.setSlot(40, Value::num(pj.rightEven));
  job.setSlot(41, pj.summary ? Value::logical(*pj.summary) : Value());
  job.setSlot(11, Value::num(pj.linesPerRecord));
  job.setSlot(7, Value::array(std::move(titles)));
  // Slots 9 and 22 each run sync, which rebuilds both lists; after this line the new columns stand
  // beside the old groups until slot 22 is set.
  job.setSlot(9, Value::array(std::move(columns)));
  job.setSlot(22, Value::array(std::move(groups)));
  job.setSlot(25, jobCallback(pj.skip));
  job.setSlot(27, jobCallback(pj.before));
  return true;
}

// The alias is looked up at this call, while frmRunOptions fixes the loader when the options are
// made.
Value xVariabile(Runtime& rt) {
  std::string loader = loaderName(currentAlias(rt));
  if (loader.empty()) return Value();
  return call(rt, loader);
}

}  // namespace qv::output
