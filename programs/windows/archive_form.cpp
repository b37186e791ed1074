// The archive-date form (see archive_form.h).
#include "programs/windows/archive_form.h"

#include <memory>
#include <string>
#include <vector>

#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/locks.h"
#include "core/tables.h"
#include "platform/table/table.h"
#include "platform/value/datefmt.h"
#include "ui/browse/browse.h"
#include "ui/desk/calendar.h"
#include "ui/form/form.h"

namespace qv::windows {
namespace {

const char* const kFormText[] = {
    "Documentele inregistrate in qVELTO inainte de Data Arhiva",
    "(inclusiv Data Arhiva) nu vor putea fi anulate/validate.",
    "",
    "Datele de inregistrare sint:",
    " - la intrari: data receptiei,",
    " - la iesiri: data facturii sau documentului,",
    " - la incasari/plati: data filei.",
};

// The form over date; true when accepted.
bool askDate(ui::Toolkit& tk, Date& date) {
  auto value = std::make_shared<Value>(Value::date(date));
  std::vector<ui::FormItem> items;
  int row = 1;
  for (const char* line : kFormText) items.push_back(ui::sayItem(row++, 1, line));
  items.push_back(ui::sayItem(9, 1, "Data Arhiva:"));
  auto field = ui::newGet("x_dataarhiva", ui::bindValue(value), 9, 14, "@D");
  field->cargo.f1 = [](ui::Toolkit& t, ui::Get&) {
    if (auto chosen = ui::calendar(t)) ui::handBack(t, dtoc(*chosen), false);
  };
  items.push_back(field);
  auto w = ui::newGetWindow(tk, "O", 5, 10, 19, 70, std::string(kArchiveTitle), Value::chr("GET"),
                            std::move(items));
  Value v = tk.popupWindow(w);
  if (!v.isLogical() || !v.logical()) return false;
  date = value->isDate() ? value->date() : Date{};
  return true;
}

// Stores date into the current record of stat, locked by the caller,
// bracketed in the operations log; false when the log's lock or a write was
// refused.
bool store(const ArchiveFormHost& h, table::Table& stat, Date date) {
  OpContext ctx;
  ctx.oper = 'E';
  ctx.table = &stat;
  ctx.alias = "stat";
  bool stored = false;
  if (!h.log || h.log->lock(ctx)) {
    if (!h.log || h.log->log('<', ctx, std::nullopt, kArchiveLogText)) {
      int pArh = stat.fieldPos(col::ARHDATA), pUpd = stat.fieldPos(col::NB_UPD);
      Status st =
          pArh > 0 ? stat.put(pArh, Value::date(date)) : Status(StatusCode::Invalid, "ARHDATA");
      if (st.ok() && pUpd > 0) {
        int counter = static_cast<int>(stat.get(pUpd).num());
        st = stat.put(pUpd, Value::num((counter + 1) % 1000));
      }
      if (st.ok()) st = stat.commit(true);
      if (st.ok()) (void)coreState(*h.rt).areas.commitAll(true);
      stored = st.ok();
      if (h.log) h.log->log('>', ctx);
    }
    if (h.log) h.log->unlock();
  }
  return stored;
}

}  // namespace

bool arhData(const ArchiveFormHost& h) {
  Runtime& rt = *h.rt;
  ui::Toolkit& tk = *h.tk;
  // X_OPER is the form's own while it runs.
  const Value oper = rt.hasVar("X_OPER") ? rt.getVar("X_OPER") : Value::chr("<");
  rt.setVar("X_OPER", Value::chr("E"));
  bool stored = false;
  Date date;
  Value saved = Value::array();
  ArrayData* save = saved.arrayRef().get();
  if (h_UseAlias(rt, {"stat"}, save) && x_AccesTest(rt, "E", "S_PARAM")) {
    table::Table* stat = coreState(rt).areas.table();
    // The state record is locked before the form (the system's lock with its
    // waiting rule, retry or abandon): refused, the form is not shown.
    if (stat && stat->goTop().ok() && !stat->eof() && h_RecLock(rt)) {
      (void)stat->goTo(stat->recNo());  // read again under the lock
      int pArh = stat->fieldPos(col::ARHDATA);
      date = pArh > 0 ? stat->get(pArh).date() : Date{};
      if (askDate(tk, date)) stored = store(h, *stat, date);
      (void)stat->unlockRecord(stat->recNo());
    }
  }
  h_CloseAlias(rt, nullptr, save);
  rt.setVar("X_OPER", oper);
  if (stored) rt.setVar("DATAARHIVA", Value::date(date));
  tk.mesWar(stored ? kArchiveChanged : kArchiveNotChanged, 0);
  return stored;
}

}  // namespace qv::windows
