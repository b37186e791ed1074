// The builders of a definition's parts.
//
// Layer: entity/record. See def_builders.h.
#include "entity/record/def_builders.h"
#include "core/columns/columns.h"

namespace qv::entity {

BrowseColumn columnOf(const std::string& heading, const std::string& field, int order,
                      const std::string& help, bool substring, const std::string& picture) {
  // Members without a parameter here, such as data, flags and ordered, keep their defaults; a
  // definition that needs them sets them on the returned column.
  BrowseColumn c;
  c.heading = heading;
  c.field = field;
  c.order = order;
  c.help = help;
  c.substring = substring;
  c.picture = picture;
  return c;
}

FormField fieldOf(const std::string& label, const std::string& name, const std::string& picture,
                  std::function<int(const FormMode&)> state) {
  FormField f;
  f.label = label;
  f.field = name;
  f.picture = picture;
  f.state = std::move(state);
  return f;
}

int requiredInAdd(const FormMode& m) {
  // View and delete are tested first, so 'V' and 'D' give 4, 'A' gives 1 and 'E' gives 3.
  if (m.op == 'V' || m.op == 'D') return kLocked;
  return m.op == 'A' ? kRequired : kEditable;
}

int editable(const FormMode& m) {
  return m.op == 'V' || m.op == 'D' ? kLocked : kEditable;
}

int locked(const FormMode&) {
  return kLocked;
}

std::function<std::string(Runtime&)> nameNote(const std::string& nameVar) {
  // The name is captured by value because the returned function outlives this call.
  return [nameVar](Runtime& rt) {
    std::string name = rt.hasVar(nameVar) ? rt.getVar(nameVar).str() : "";
    // For an all-blank name the search returns npos, and npos + 1 wraps to 0, so the whole text is
    // erased and the note is just the arrow.
    name.erase(name.find_last_not_of(' ') + 1);
    return "--> " + name;
  };
}

RelatedRow relatedOf(const std::string& alias, const std::string& keyField,
                     const std::string& field, const std::string& nameField,
                     const std::string& nameVar, const std::string& counterVar,
                     const std::string& missing) {
  // The seek order stays 1 and the blank-name width 30 unless the caller changes them on the
  // result.
  RelatedRow r;
  r.alias = alias;
  r.keyField = keyField;
  r.field = field;
  r.nameField = nameField;
  r.nameVar = nameVar;
  r.counterVar = counterVar;
  r.missing = missing;
  return r;
}

RelatedRow relatedOf(const std::string& alias, const std::string& keyField,
                     const std::string& prefix, const std::string& missing) {
  // Prefix "GRM" gives the variables GRM_DENUM and GRM_NB_UPD; two related rows in one definition
  // need different prefixes, or they would overwrite each other's name and counter.
  return relatedOf(alias, keyField, col::COD, col::DENUM, prefix + "_DENUM", prefix + "_NB_UPD",
                   missing);
}

}  // namespace qv::entity
