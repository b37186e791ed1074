// The print job, its columns and its groups as formulas and scripts hold
// them: objects whose numbered slots are read and written as job[n], with
// the slot numbers of the print record (printjob.h). Code blocks in the
// callback slots become the engine's callbacks.
//
// Layer: output, over platform/formula and the print engine.
// Guarantees:
//  1. Numbers, texts and dates of the record are the engine's own: a slot
//     the engine changes while printing (the page, the column positions)
//     reads its current value, also from inside a callback.
//  2. Slots made of lists and blocks (header, titles, callbacks, columns,
//     groups, feed policy, printer sequences) are taken into the engine
//     when the job is opened (H_BEGPRINT) and by H_REPORT.
//  3. A slot number outside 1..41 (1..8 for columns, 1..7 for groups) is
//     an argument error of the formula.
#pragma once

#include <array>
#include <memory>

#include "output/printjob.h"
#include "platform/value/value.h"

namespace qv {
class Runtime;
}

namespace qv::output {

class JobObject : public ObjectData, public std::enable_shared_from_this<JobObject> {
 public:
  explicit JobObject(Runtime& rt) : rt_(&rt) {}
  std::string_view className() const override { return "H_PRINTJOB"; }
  bool getSlot(long n, Value& out) const override;
  bool setSlot(long n, const Value& v) override;

  // Takes the list and block slots into the engine's record.
  void sync();
  PrintJob& job() { return job_; }
  Value self() { return Value::object(shared_from_this()); }

 private:
  Runtime* rt_;
  PrintJob job_;
  std::array<Value, 42> raw_{};  // the formula values of list and block slots
};

class ColumnObject : public ObjectData {
 public:
  std::string_view className() const override { return "H_PCOLUMN"; }
  bool getSlot(long n, Value& out) const override;
  bool setSlot(long n, const Value& v) override;
  std::array<Value, 9> slots{};
  // While its job prints: the engine's column, for the computed slots.
  std::weak_ptr<JobObject> owner;
  int index = -1;
};

class GroupObject : public ObjectData {
 public:
  std::string_view className() const override { return "H_PGROUP"; }
  bool getSlot(long n, Value& out) const override;
  bool setSlot(long n, const Value& v) override;
  std::array<Value, 8> slots{};
  std::weak_ptr<JobObject> owner;
  int index = -1;
};

// H_NEWPRINT (arguments in their order), H_NEWPCOLUMN, H_NEWGROUP.
Value newPrintValue(Runtime& rt, const Value* args, int count);
Value newColumnValue(const Value& caption, const Value& value, const Value& picture,
                     const Value& separators);
Value newGroupValue(const Value& title, const Value& footer, const Value& key, const Value& eject,
                    const Value& totals, const Value& blankLines);

// The job object behind a value, or null.
JobObject* jobOf(const Value& v);

}  // namespace qv::output
