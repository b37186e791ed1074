// The document and journal types' formula bindings.
//
// Layer: scripts/doctypes. See register_doctypes.h.
#include "scripts/doctypes/register_doctypes.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/records.h"
#include "entity/record/table_scope.h"
#include "entity/register_entity.h"
#include "scripts/doctypes/boxed_lists.h"
#include "scripts/doctypes/entities.h"
#include "scripts/doctypes/journals.h"
#include "scripts/doctypes/pick_lists.h"
#include "scripts/doctypes/print_form.h"
#include "scripts/doctypes/process.h"
#include "scripts/doctypes/section_editor.h"
#include "scripts/doctypes/section_runner.h"
#include "scripts/doctypes/texts.h"
#include "scripts/doctypes/type_actions.h"
#include "scripts/doctypes/type_listings.h"

namespace qv::doctypes {
namespace {

// VF_TDOC(key, @name, @counter): journal + code + model, or a prefix of it.
Value vfTdoc(Runtime& rt, Args& a) {
  const std::string key = a[0].str();
  entity::TableScope ts(rt, "tdoc", 1);
  table::Table* t = ts.table();
  bool found = false;
  if (t) {
    const int j = t->fieldPos(col::NRJUR), c = t->fieldPos(col::COD), m = t->fieldPos(col::MODEL);
    auto check = [&] {
      // The three fields are joined and only the key's length is compared: for "12", "ABC" and "1"
      // the text is "12ABC1", so "12A" matches and "12B" does not. An empty key matches whatever
      // record is current.
      return (t->get(j).str() + t->get(c).str() + t->get(m).str()).compare(0, key.size(), key) == 0;
    };
    // The check is handed over as a callback and reads the table afresh on each call, so it judges
    // the record current at that moment.
    found = h_VfCode(rt, Value::chr(key), check, 1);
  }
  if (found) ts.keep();
  // Both reference arguments are written whichever way the check ends, so a failed one leaves
  // thirty blanks and a counter of 0 instead of the values from an earlier call.
  a.setRef(1, found ? t->get(t->fieldPos(col::DENUM)) : Value::chr(std::string(30, ' ')));
  a.setRef(2, Value::num(found ? t->get(t->fieldPos(col::NB_UPD)).num() : 0, 3, 0));
  return Value::logical(found);
}

// The current journal record's field (the code given: that journal's).
std::string currentJournal(Runtime& rt) {
  // Gives an empty text when the table is not available or stands at its end; TJUR_UNIVEL then
  // passes that on as the journal code.
  entity::TableScope ts(rt, "tjur");
  table::Table* t = ts.table();
  return t && !t->eof() ? t->get(t->fieldPos(col::NRJUR)).str() : std::string();
}

// The test runs only with the table on a real record; no table or end of file answers false. It is
// a plain function pointer, so the lambdas given to it cannot capture anything.
bool currentJournalIs(Runtime& rt, bool (*test)(table::Table&)) {
  entity::TableScope ts(rt, "tjur");
  table::Table* t = ts.table();
  return t && !t->eof() && test(*t);
}

// TDOC_VALEXISTS / TDOC_CNTEXISTS (key, block, cache, @rows).
Value exists(Runtime& rt, Args& a, SectionKind kind) {
  int rows = 0;
  // Only a missing or non-text block falls back to "#RIND"; an empty text is still text and is
  // looked up as it stands.
  const std::string block = a[1].isText() ? a[1].str() : std::string("#RIND");
  bool ok = blockExists(rt, a[0].str(), kind, block, a[2], &rows);
  // The row count is written on failure too, as 0, so the caller never reads a stale one.
  a.setRef(3, Value::num(rows));
  return Value::logical(ok);
}

// TDOC_VFSINTAX(text, section): true when valid; otherwise the error shown.
Value vfSintax(Runtime& rt, Args& a) {
  std::optional<SectionKind> kind = sectionKind(a[1].str());
  // A name that is not a known section has no syntax to check and counts as valid, without a
  // message.
  if (!kind) return Value::logical(true);
  std::optional<SectionError> e = checkSection(rt, a[0].str(), *kind);
  if (e) tell(rt, "EROARE: " + e->reason + errorPosition(*e));
  return Value::logical(!e);
}

// TDOC_FRMPROCESS(key, section | {section, footer, header}, cache).
Value frmProcessFn(Runtime& rt, Args& a) {
  std::string section = a[1].str(), footer, header;
  // An array replaces all three names, and its missing slots become empty: {"A", "B"} renders
  // section A with footer B and no header, while an empty array leaves the section name empty.
  if (a[1].isArray()) {
    const auto& v = a[1].arrayRef()->items;
    section = v.size() > 0 ? v[0].str() : "";
    footer = v.size() > 1 ? v[1].str() : "";
    header = v.size() > 2 ? v[2].str() : "";
  }
  return Value::chr(frmProcess(rt, a[0].str(), section, footer, header, a[2]));
}

// TDOC_FRMEXISTS(key, section, cache, @rows, @state, @need).
Value frmExistsFn(Runtime& rt, Args& a) {
  int rows = 0, need = 0;
  Value state;
  // The results are collected in locals and copied to the reference arguments whatever the answer,
  // so rows and need read 0 unless frmExists sets them.
  bool ok = frmExists(rt, a[0].str(), a[1].str(), a[2], &rows, &state, &need);
  a.setRef(3, Value::num(rows));
  a.setRef(4, state);
  a.setRef(5, Value::num(need));
  return Value::logical(ok);
}

// TDOC_VFMSINTAX(key, model, fields, text length, text width, tab).
Value vfmSintax(Runtime& rt, Args& a) {
  // Arguments that are not numbers take 999 and 4, the same defaults compileForm declares for its
  // line width and tab size.
  const int width = a[4].isNum() ? static_cast<int>(a[4].num()) : 999;
  const int tab = a[5].isNum() ? static_cast<int>(a[5].num()) : 4;
  std::optional<std::string> e = checkForm(rt, a[1].str(), a[2].str(), width, tab);
  if (e) tell(rt, *e);
  return Value::logical(!e);
}

// TDOC_VFFMSINTAX(text, lines per page).
Value vffmSintax(Runtime& rt, Args& a) {
  std::optional<std::string> e =
      checkFields(rt, a[0].str(), a[1].isNum() ? static_cast<int>(a[1].num()) : 100);
  // checkFields only returns the wording of the error; showing it is done here, and the formula
  // receives just true or false.
  if (e) tell(rt, *e);
  return Value::logical(!e);
}

// The count is tested before the argument is touched, so these readers suit functions called with
// fewer arguments. Absent and wrongly typed both give nullopt, leaving the default to the caller;
// 7.9 is cut to 7.
std::optional<int> intArg(Args& a, int i) {
  return i < a.count() && a[i].isNum() ? std::optional<int>(static_cast<int>(a[i].num()))
                                       : std::nullopt;
}
// Only a logical true counts; a number or a text in this place reads as false.
bool flagArg(Args& a, int i) {
  return i < a.count() && a[i].isLogical() && a[i].logical();
}
// An omitted text and an empty one look the same to the caller.
std::string textArg(Args& a, int i) {
  return i < a.count() && a[i].isText() ? a[i].str() : std::string();
}

// HLP_TDOC(top, left, bottom, lEnter, cFilter, cJournal, lWithJournal, lWithModel).
Value hlpTdocFn(Runtime& rt, Args& a) {
  // Only the top row has a default here, 5; left and bottom go on as absent so that the list can
  // tell them from a given 0.
  TypePick p{.top = intArg(a, 0).value_or(5),
             .left = intArg(a, 1),
             .bottom = intArg(a, 2),
             .enter = flagArg(a, 3),
             .filter = textArg(a, 4),
             .journal = textArg(a, 5),
             .withJournal = flagArg(a, 6),
             .withModel = flagArg(a, 7)};
  return Value::logical(hlpTdoc(rt, p));
}

// HLP_TJURSEL(top, left, bottom, @family, @journal): the code chosen goes
// back into the journal (a last level) or the family, the other emptied.
Value hlpTjurSelFn(Runtime& rt, Args& a) {
  JournalPick p = hlpTjurSel(rt, intArg(a, 0).value_or(5), intArg(a, 1), intArg(a, 2),
                             textArg(a, 3), textArg(a, 4));
  // Without a choice both reference arguments keep their values. With one, exactly one of them
  // receives the code: "12" as a last level gives family "" and journal "12", otherwise family
  // "12" and journal "".
  if (p.chosen) {
    a.setRef(3, Value::chr(p.lastLevel ? "" : p.code));
    a.setRef(4, Value::chr(p.lastLevel ? p.code : ""));
  }
  return Value::logical(p.chosen);
}

// Prints nothing itself: it passes the request to the form being rendered. No number is kept apart
// from a count of 0, since the rows stay nullopt.
Value newPage(Runtime& rt, Args& a) {
  std::optional<int> rows;
  if (a[0].isNum()) rows = static_cast<int>(a[0].num());
  requestPageSkip(rt, rows);
  return Value::chr("");
}

}  // namespace

// Callbacks that need an entity capture their own copy of its reference, because they run long
// after this function has returned, and go in through addCallable. Those without captures are
// passed to add as plain function pointers, the "+" forcing the conversion.
void registerDocTypeFunctions(Registry& reg) {
  entity::EntityRef tdoc = docTypeEntity();
  entity::registerEntity(reg, tdoc);
  reg.addCallable("TDOC_WRITE",
                  [tdoc](Runtime& rt, Args&) { return Value::logical(writeDocType(rt, *tdoc)); });
  // The section editor, its menus (from the current record), export and import.
  reg.addCallable("TDOC_OPFORM", [tdoc](Runtime& rt, Args& a) {
    // Only an exact capital "E" opens the editor for changes; any other text, empty included,
    // means 'V'.
    const std::string op = a[1].str();
    return Value::logical(sectionEditor(rt, *tdoc, a[0].str(), op == "E" ? 'E' : 'V'));
  });
  reg.addCallable("TDOC_SECTV", [tdoc](Runtime& rt, Args&) {
    // actsHere is asked first, and when it refuses, the menu is not opened and the answer is
    // false.
    return Value::logical(actsHere(rt) && sectionsMenu(rt, *tdoc, 'V'));
  });
  reg.addCallable("TDOC_SECTE", [tdoc](Runtime& rt, Args&) {
    return Value::logical(actsHere(rt) && sectionsMenu(rt, *tdoc, 'E'));
  });
  // The bar's "Vizual." and "Modif.": the record form, then the sections.
  reg.addCallable("TDOC_VIZUAL", [tdoc](Runtime& rt, Args&) {
    return Value::logical(sectionsMenu(rt, *tdoc, 'V', true));
  });
  reg.addCallable("TDOC_MODIF", [tdoc](Runtime& rt, Args&) {
    return Value::logical(sectionsMenu(rt, *tdoc, 'E', true));
  });
  reg.addCallable("TDOC_SECTX", [tdoc](Runtime& rt, Args&) {
    // TDOC_SECTX and TDOC_SECTI share one menu function and differ only in its last flag.
    return Value::logical(actsHere(rt) && transferMenu(rt, *tdoc, false));
  });
  reg.addCallable("TDOC_SECTI", [tdoc](Runtime& rt, Args&) {
    return Value::logical(actsHere(rt) && transferMenu(rt, *tdoc, true));
  });
  reg.addCallable("TDOC_LISTTIP",
                  [tdoc](Runtime& rt, Args&) { return Value::logical(listType(rt, *tdoc)); });
  reg.add(
      "TDOC_LISTCONT", +[](Runtime& rt, Args&) { return Value::logical(listPostings(rt)); }, 0, 0);
  reg.add(
      "TDOC_CUPRINS", +[](Runtime& rt, Args&) { return Value::logical(listTypeContents(rt)); }, 0,
      0);
  reg.add(
      "TJUR_LISTA", +[](Runtime& rt, Args&) { return Value::logical(listJournals(rt)); }, 0, 0);
  reg.addCallable("TDOC_DESCHINCH",
                  [tdoc](Runtime& rt, Args&) { return Value::logical(toggleOpen(rt, *tdoc)); });
  reg.add(
      "TDOC_DBFIMP", +[](Runtime& rt, Args&) { return Value::logical(runTableCommand(rt, true)); },
      0, 0);
  reg.add(
      "TDOC_DBFEXP", +[](Runtime& rt, Args&) { return Value::logical(runTableCommand(rt, false)); },
      0, 0);
  reg.addCallable("TDOC_EXP", [tdoc](Runtime& rt, Args& a) {
    return Value::logical(exportSection(rt, *tdoc, a[0].str()));
  });
  reg.addCallable("TDOC_IMP", [tdoc](Runtime& rt, Args& a) {
    return Value::logical(importSection(rt, *tdoc, a[0].str(), a[1].str()));
  });
  // Created once and shared: the same journal entity serves the registration here and the HLP_TJUR
  // callback below.
  entity::EntityRef tjur = journalEntity();
  entity::registerEntity(reg, tjur);
  // The pick lists beyond the template's (HLP_TDOC and HLP_TJUR replace its
  // plain ones).
  reg.addCallable("HLP_TJUR", [tjur](Runtime& rt, Args& a) {
    // The sixth argument is passed on as a raw value, whatever its type, and as an empty value
    // when omitted; the others go through the typed readers.
    JournalList l{.top = intArg(a, 0).value_or(5),
                  .left = intArg(a, 1),
                  .bottom = intArg(a, 2),
                  .enter = flagArg(a, 3),
                  .application = textArg(a, 4),
                  .firstColumn = a.count() > 5 ? a[5] : Value()};
    return Value::logical(hlpTjur(rt, *tjur, l));
  });
  // Comes after the registerEntity call for the document types, whose plain list of the same name
  // it replaces.
  reg.add("HLP_TDOC", &hlpTdocFn, 0, 8);
  reg.add(
      "HLP_TDOCADD",
      +[](Runtime& rt, Args& a) {
        return Value::logical(
            hlpTdocAdd(rt, intArg(a, 0).value_or(5), intArg(a, 1), intArg(a, 2), textArg(a, 3)));
      },
      0, 4);
  reg.add(
      "HLP_TDOCMODEL",
      +[](Runtime& rt, Args& a) {
        return Value::logical(hlpTdocModel(rt, intArg(a, 0).value_or(5), intArg(a, 1), intArg(a, 2),
                                           flagArg(a, 3), textArg(a, 4), textArg(a, 5),
                                           textArg(a, 6)));
      },
      0, 7);
  reg.add("HLP_TJURSEL", &hlpTjurSelFn, 0, 5);
  reg.add("VF_TDOC", &vfTdoc, 1, 3);
  reg.add(
      "SR_TDOC",
      +[](Runtime& rt, Args& a) {
        // findDocType answers with a number, and 0 means not found. The second argument counts
        // only when it is a logical true.
        return Value::logical(findDocType(rt, a[0].str(), a[1].isLogical() && a[1].logical()) != 0);
      },
      1, 2);
  reg.add(
      "TDOC_VIZIBIL",
      +[](Runtime& rt, Args& a) {
        // Three states reach typeVisible: true, false, and nullopt when the argument is missing or
        // not logical, so an omitted flag is not taken for false.
        std::optional<bool> nearest;
        if (a[1].isLogical()) nearest = a[1].logical();
        return Value::logical(typeVisible(rt, a[0].str(), nearest));
      },
      0, 2);
  reg.add(
      "TJUR_UNIVEL",
      +[](Runtime& rt, Args& a) {
        // The current journal is read only when no argument is given; an empty code passed
        // explicitly is used as it is.
        return Value::logical(lastLevel(rt, a.count() ? a[0].str() : currentJournal(rt)));
      },
      0, 1);
  reg.add(
      "TJUR_FATHERC",
      +[](Runtime& rt, Args& a) { return Value::logical(ancestorHasBank(rt, a[0].str())); }, 1, 1);
  reg.add(
      "TJUR_FATHERM",
      +[](Runtime& rt, Args& a) { return Value::logical(ancestorHasAccount(rt, a[0].str())); }, 1,
      1);
  reg.add(
      "TJUR_REZ1",
      +[](Runtime& rt, Args&) {
        // The whole field must equal "D"; a longer value or a small letter does not pass.
        return Value::logical(currentJournalIs(
            rt, [](table::Table& t) { return t.get(t.fieldPos(col::REZ)).str() == "D"; }));
      },
      0, 0);
  reg.add(
      "TJUR_REZ2",
      +[](Runtime& rt, Args&) {
        return Value::logical(currentJournalIs(rt, [](table::Table& t) {
          // A field that is empty or all blanks counts as not filled in: "  " gives false, " 7"
          // gives true.
          return t.get(t.fieldPos(col::ICATFIS)).str().find_first_not_of(' ') != std::string::npos;
        }));
      },
      0, 0);

  // The template engine.
  reg.add(
      "TDOC_INIPROCESS",
      +[](Runtime& rt, Args& a) { return Value::logical(iniProcess(rt, a[0].str(), a[2])); }, 1, 3);
  reg.add(
      "TDOC_VALPROCESS",
      +[](Runtime& rt, Args& a) {
        // False can mean an abandoned block or a missing type; a block the type does not have
        // gives true. TDOC_VALEXISTS tells whether the block is there.
        return Value::logical(valProcess(rt, a[0].str(), a[1].str(), a[2]));
      },
      2, 3);
  reg.add(
      "TDOC_CNTPROCESS",
      +[](Runtime& rt, Args& a) {
        // 0 rows can mean a missing type, a missing block or a run that appended nothing, so the
        // number alone does not tell them apart.
        return Value::num(cntProcess(rt, a[0].str(), a[1].str(), a[2]));
      },
      2, 3);
  reg.add(
      "TDOC_VALEXISTS",
      +[](Runtime& rt, Args& a) { return exists(rt, a, SectionKind::Validation); }, 2, 4);
  // Accepts the key alone, as exists() then looks for "#RIND"; TDOC_VALEXISTS above asks for at
  // least two arguments.
  reg.add(
      "TDOC_CNTEXISTS", +[](Runtime& rt, Args& a) { return exists(rt, a, SectionKind::Posting); },
      1, 4);
  reg.add("TDOC_VFSINTAX", &vfSintax, 2, 2);
  reg.add("TDOC_FRMPROCESS", &frmProcessFn, 2, 3);
  reg.add("TDOC_FRMEXISTS", &frmExistsFn, 2, 6);
  reg.add("TDOC_VFMSINTAX", &vfmSintax, 3, 6);
  reg.add("TDOC_VFFMSINTAX", &vffmSintax, 1, 2);
  reg.add(
      "H_BLDDSCROBJ", +[](Runtime& rt, Args& a) { return buildFieldList(rt, a[0].str()); }, 1, 1);
  // The three names are bound to the same function, so a change in newPage reaches all of them.
  for (const char* name : {"XF_NEWPG", "XR_NEWPG", "XI_NEWPG"}) reg.add(name, &newPage, 0, 1);
  reg.add(
      "RUN_ACEXP",
      +[](Runtime& rt, Args& a) {
        // Run for its effect only; the formula gets an empty value back and no sign of success or
        // failure.
        runAcexp(rt, a[0].str());
        return Value();
      },
      1, 1);
}

}  // namespace qv::doctypes
