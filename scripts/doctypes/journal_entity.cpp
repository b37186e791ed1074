// The journal types over the entity template.
//
// Layer: scripts/doctypes. See entities.h.
#include <map>

#include "core/columns/columns.h"
#include "core/params.h"
#include "core/textutil.h"
#include "entity/record/def_builders.h"
#include "entity/record/table_scope.h"
#include "scripts/doctypes/entities.h"
#include "scripts/doctypes/journals.h"
#include "scripts/doctypes/texts.h"

namespace qv::doctypes {
namespace {

using entity::FormField;
using entity::FormMode;

std::string journalVar(Runtime& rt, const char* field) {
  return rt.getVar(std::string("TJUR_") + field).str();
}
bool filled(Runtime& rt, const char* field) {
  return !trimBlanks(journalVar(rt, field)).empty();
}

// The account field is shown only when both account sheets revalue by
// account (parameter REEV_TIP "2").
bool accountsByJournal(Runtime& rt) {
  // An unset parameter falls back to an empty text and so counts as not "2"; both sections must
  // say "2".
  auto two = [&rt](const char* section) {
    return trimBlanks(xparam_V(rt, section, "REEV_TIP", Value::chr("")).str()) == "2";
  };
  return two("FISE_CLIENTI") && two("FISE_FURNIZORI");
}

bool bankJournal(const std::string& code) {
  return trimBlanks(code).starts_with("MIB");
}

// A D/N answer.
FormField yesNo(const char* label, const char* field) {
  FormField f{.label = label, .field = field, .picture = "!"};
  f.state = entity::editable;
  f.valid = [](Runtime&, const Value& v) {
    return v.str() == "D" || v.str() == "N" ? std::string() : std::string(text::kYesNo);
  };
  return f;
}

// A value the registry's look-up accepts (or an empty one).
std::string lookedUp(Runtime& rt, const char* function, const std::string& key,
                     const char* refusal) {
  if (trimBlanks(key).empty()) return "";
  std::vector<Value> args{Value::chr(key)};
  Value ok = rt.callFunction(function, args);
  // Anything but a logical true, a result of another type included, is a refusal.
  return ok.isLogical() && ok.logical() ? "" : refusal;
}

// A journal-family guard: rows of `alias` whose journal begins with the code.
entity::DeleteGuard familyGuard(const char* alias, const char* progress, const char* message) {
  entity::DeleteGuard g;
  g.alias = alias;
  // The same split as in the entity's two lists of opened tables: tdoc is required, the others
  // count only where the catalogue has them.
  g.onlyIfCatalogued = std::string(alias) != "tdoc";
  g.progress = progress;
  g.message = message;
  g.verify = [](Runtime& rt, table::Table& t) {
    // The test is by prefix, so deleting "MIB" is also held back by rows of "MIB01". A table
    // without the journal field matches nothing.
    const int pos = t.fieldPos(col::NRJUR);
    return pos && t.get(pos).str().starts_with(trimBlanks(journalVar(rt, col::NRJUR)));
  };
  return g;
}

// The names of the applications APLIC lists beside this one and the
// accounting product ("C", answered apart), from the apl table; a letter it
// lacks stands for itself.
std::vector<std::string> otherApplications(Runtime& rt) {
  std::map<char, std::string> known;
  {
    // The inner block limits the table scope to the reading of the names; the map is all that is
    // needed afterwards. If the table cannot be had, the map stays empty and the letters
    // themselves are shown.
    entity::TableScope ts(rt, "apl", 0);
    if (table::Table* t = ts.table())
      for ((void)t->goTop(); !t->eof(); (void)t->skip(1))
        if (!t->deleted())
          known[t->get(t->fieldPos(col::CODE)).str().c_str()[0]] =
              trimBlanks(t->get(t->fieldPos(col::NAME)).str());
  }
  std::vector<std::string> names;
  for (char c : rtrimBlanks(journalVar(rt, col::APLIC))) {
    const std::string letter(1, c);
    // Blanks, this application and accounting are left out, because the two D/N answers of the
    // form already cover them.
    if (c == ' ' || letter == applicationCode(rt) || letter == "C") continue;
    auto it = known.find(c);
    // Names are cut to 14 characters, which holds the four on the first line to at most 62 with
    // their separators.
    names.push_back((it != known.end() && !it->second.empty() ? it->second : letter).substr(0, 14));
  }
  return names;
}

// "Alte apl.": the first four names on its line, the rest on the next.
FormField otherApplicationsLine(const char* label, const char* name, std::size_t from,
                                std::size_t to) {
  FormField f{.label = label, .field = name};
  f.shows = [from, to](Runtime& rt) {
    std::vector<std::string> names = otherApplications(rt);
    std::string line;
    // The upper bound is clipped to the names found: with six names the first line shows 0 to 3
    // and the second 4 and 5, and with four or fewer the second is empty.
    for (std::size_t i = from; i < std::min(to, names.size()); ++i)
      line += (line.empty() ? "" : ", ") + names[i];
    return Value::chr(line);
  };
  return f;
}

}  // namespace

// Builds the definition whose hooks share the TJUR_ buffer variables. The APLIC letters are split
// into two D/N answers after a read or an init and folded back before the write. The bank account,
// account and currency are governed three times: the code's check blanks what the level does not
// allow, the field conditions keep the user out, and `prepare` tests again at save.
entity::EntityRef journalEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "tjur";
  d->title = "Tipuri de jurnale";
  d->formTitle = "TIP JURNAL";
  d->noun = "tip de jurnal";
  d->keyField = col::NRJUR;
  d->opens = {"apl", "tdoc"};
  d->opensIfCatalogued = {"cont", "tran", "inc"};
  d->menu.view = "Vizualizare";
  d->menu.edit = "Modificare";
  d->menu.create = "";  // "Adaugare" opens a new journal at once
  d->menu.remove = "Stergere";
  d->menu.lists = "Listare selectiva";
  d->menu.back = "Esc-revenire";
  // These two answers are derived from APLIC, so they are declared apart from the record's fields.
  d->bufferVars = {"TJUR_XAPL", "TJUR_XCONTAB"};
  auto applies = [](bool accounting) {
    return [accounting](Runtime& rt, table::Table& t) {
      std::string letter = accounting ? "C" : applicationCode(rt);
      bool yes = t.get(t.fieldPos(col::APLIC)).str().find(letter) != std::string::npos;
      return Value::chr(yes ? "D" : " ");
    };
  };
  d->columns = {{.heading = "Jurn.", .field = col::NRJUR, .order = 1},
                {.heading = "           Denumire           ", .field = col::DENUM},
                {.heading = "          Cont Banca         ", .field = col::CONTBANCA},
                {.heading = kApplicationName, .data = applies(false)},
                {.heading = "QKALD", .data = applies(true)}};
  // The numbers are positions in `columns` above, so a column inserted or moved there shifts what
  // the layout shows.
  d->layouts = {{"", {0, 1, 2, 3, 4}}};
  d->lists = {{.caption = "Listare selectiva", .call = "TJUR_LISTA"}};

  FormField code{.label = "Cod jurnal  :", .field = col::NRJUR, .picture = "@!"};
  code.state = [](const FormMode& m) { return m.op == 'A' ? entity::kRequired : entity::kLocked; };
  // The check below may blank these three, so they have to be redrawn after the code is entered.
  code.refreshes = {col::CONTBANCA, col::CONT, col::MONEDA};
  code.valid = [](Runtime& rt, const Value& v) -> std::string {
    const std::string c = v.str();
    if (trimBlanks(c).empty()) return text::kEmptyJournal;
    if (journalExists(rt, c)) return text::kJournalExists;
    if (bankJournal(c) && ancestorHasBank(rt, c)) return text::kParentBankField;
    // Only the last level of a bank family keeps a bank account, and only a
    // last level an account and a currency.
    const bool last = lastLevel(rt, c);
    // Three outcomes: a last-level "MIB" code keeps everything, another last-level code loses only
    // the bank account, and a code with levels under it loses all three. The blanks overwrite
    // values typed before the code was changed.
    if (!(last && bankJournal(c))) rt.setVar("TJUR_CONTBANCA", Value::chr(std::string(29, ' ')));
    if (!last) {
      rt.setVar("TJUR_CONT", Value::chr(std::string(11, ' ')));
      rt.setVar("TJUR_MONEDA", Value::chr("   "));
    }
    return "";
  };
  FormField name{.label = "Denumire    :", .field = col::DENUM};
  name.state = entity::editable;
  FormField bank{.label = "Cont banca  :", .field = col::CONTBANCA, .picture = "@!"};
  // In an add the code is typed first: the bank account, the account and
  // the currency are entered only while the code typed allows them.
  auto lastBank = [](Runtime& rt) {
    const std::string c = journalVar(rt, col::NRJUR);
    return bankJournal(c) && lastLevel(rt, c);
  };
  auto last = [](Runtime& rt) { return lastLevel(rt, journalVar(rt, col::NRJUR)); };
  bank.stateOf = [lastBank](Runtime& rt, const FormMode& m) {
    // The form state is settled before a new code is typed, so an add leaves the field open and
    // lets `when` decide at entry. In an edit the code is fixed and the answer can be given at
    // once.
    if (m.op == 'A') return entity::kEditable;
    return m.op == 'E' && lastBank(rt) ? entity::kEditable : entity::kLocked;
  };
  bank.when = lastBank;
  bank.valid = [](Runtime& rt, const Value& v) -> std::string {
    const std::string s = trimBlanks(v.str());
    // Only an entry beginning with a letter is put to the IBAN check; an empty one, or one
    // beginning with a digit, is accepted as it stands.
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return "";
    // H_VERIFIBAN(@message, iban) of the parties, by name.
    const Registry::Entry* verify = rt.registry().find("H_VERIFIBAN");
    if (!verify) {
      std::vector<Value> args{Value::chr(""), Value::chr(s)};
      (void)rt.callFunction("H_VERIFIBAN", args);  // the registry's own message
      return "";
    }
    Value why, values[2] = {Value::chr(""), Value::chr(s)};
    // The function returns its message through its first parameter, so the call goes to the entry
    // directly with a reference to `why`; the second argument has no reference and is passed by
    // value.
    Value* const refs[2] = {&why, nullptr};
    Args a(values, refs, 2);
    Value ok = verify->call(rt, a);
    return ok.isLogical() && ok.logical() ? std::string() : why.str() + " !";
  };
  auto lastLevelOpen = [last](Runtime& rt, const FormMode& m) {
    if (m.op == 'A') return entity::kEditable;
    return m.op == 'E' && last(rt) ? entity::kEditable : entity::kLocked;
  };
  FormField account{.label = "Cont        :", .field = col::CONT, .picture = "@!"};
  account.stateOf = lastLevelOpen;
  account.help = "HLP_CONT";
  // Both conditions are needed: the parameters make the account meaningful, the level makes it
  // allowed.
  account.when = [last](Runtime& rt) { return accountsByJournal(rt) && last(rt); };
  account.valid = [](Runtime& rt, const Value& v) {
    return lookedUp(rt, "VF_CONT", v.str(), text::kNoAccount);
  };
  FormField currency{.label = "Moneda      :", .field = col::MONEDA, .picture = "@!"};
  currency.stateOf = lastLevelOpen;
  currency.when = last;
  // Empty, or a currency of the dictionary.
  currency.valid = [](Runtime& rt, const Value& v) {
    // Emptiness must be tested here, because lookedUp tests the whole key, and with the "Moneda"
    // prefix that key is never blank.
    return trimBlanks(v.str()).empty()
               ? std::string()
               : lookedUp(rt, "VF_DICT", "Moneda      " + v.str(), text::kNoCurrency);
  };
  FormField reserved{.label = "Rezervat    :", .field = col::REZ};
  reserved.state = entity::locked;
  // The source of imported documents, display only.
  FormField source{.label = "Sursa       :", .field = col::ICATFIS};
  source.shows = [](Runtime& rt) { return Value::chr(journalVar(rt, col::ICATFIS)); };
  FormField sourceApp{.label = "Aplicatia:", .field = col::IAPLCOD, .sameRow = true};
  sourceApp.shows = [](Runtime& rt) {
    return Value::chr(journalVar(rt, col::IAPLCOD) + " --> " +
                      rtrimBlanks(journalVar(rt, col::IAPLNAM)));
  };
  d->fields = {code,
               name,
               bank,
               account,
               currency,
               yesNo("Tip aplicatie:", "XAPL"),
               yesNo("Tip contabil:", "XCONTAB"),
               otherApplicationsLine("Alte apl.   :", "XALTE1", 0, 4),
               otherApplicationsLine("", "XALTE2", 4, 10),
               source,
               sourceApp,
               reserved};
  // The source is shown only for a journal of the accounting product, the
  // account only when both revaluations go by journal; the application's
  // answer is labelled with its name.
  d->formFor = [fields = d->fields](Runtime& rt, const FormMode&) {
    const bool source = journalVar(rt, col::APLIC).find('C') != std::string::npos;
    const bool account = accountsByJournal(rt);
    std::vector<FormField> out;
    // Each field is copied, so the label changed below does not touch the captured list and every
    // call starts from the same definitions.
    for (FormField f : fields) {
      if (!source && (f.field == col::ICATFIS || f.field == col::IAPLCOD)) continue;
      if (!account && f.field == col::CONT) continue;
      if (f.field == "XAPL") f.label = "Tip " + applicationName(rt) + ":";
      out.push_back(std::move(f));
    }
    return out;
  };

  // Runs after a read and after an init alike, so the answers match APLIC whenever the form opens.
  // preWrite does the reverse.
  auto answers = [](Runtime& rt) {
    const std::string aplic = journalVar(rt, col::APLIC);
    rt.setVar("TJUR_XAPL",
              Value::chr(aplic.find(applicationCode(rt)) != std::string::npos ? "D" : "N"));
    rt.setVar("TJUR_XCONTAB", Value::chr(aplic.find('C') != std::string::npos ? "D" : "N"));
  };
  d->afterRead = answers;
  d->afterInit = [answers](Runtime& rt) {
    // The reserved mark is display-only in the form, so a new journal gets its "N" here.
    rt.setVar("TJUR_REZ", Value::chr("N"));
    answers(rt);
  };
  // The rules for a bank account look at other journals of the family, which a lock on this row
  // alone would not hold still. A deletion, or a save without a bank account, does without the
  // file lock.
  d->lockFile = [](Runtime& rt, char op) { return op != 'D' && filled(rt, col::CONTBANCA); };
  // Repeats the level rules at save, since journals added after the code was typed can change the
  // answer. An add tests its own values first, then the ancestors: the bank rule only for "MIB"
  // codes, the account rule for every code. An edit tests just the bank account, as the code
  // cannot change.
  d->prepare = [](Runtime& rt, char op) -> std::string {
    const std::string c = journalVar(rt, col::NRJUR);
    if (op == 'A') {
      const bool any =
          filled(rt, col::CONTBANCA) || filled(rt, col::CONT) || filled(rt, col::MONEDA);
      if (any && !lastLevel(rt, c)) return text::kNotLastLevelAdd;
      if (bankJournal(c) && ancestorHasBank(rt, c)) return text::kParentBankAdd;
      if (ancestorHasAccount(rt, c)) return text::kParentAccountAdd;
    } else if (op == 'E' && filled(rt, col::CONTBANCA) && !lastLevel(rt, c)) {
      return text::kNotLastLevelEdit;
    }
    return "";
  };
  // The D/N answers add or remove the application's letter and "C".
  d->preWrite = [](Runtime& rt, char op) {
    if (op == 'D') return true;
    // Trailing blanks go first so that a new letter joins the others instead of landing after the
    // padding.
    std::string aplic = rtrimBlanks(journalVar(rt, col::APLIC));
    auto apply = [&aplic](const std::string& letter, bool on) {
      // An empty letter would be found at position 0 for ever, and the erasing loop would not end.
      if (letter.empty()) return;
      // All occurrences are removed before one is added, so a letter never doubles. With
      // application "G" and both answers D, "GC" becomes "CG" and then "GC" again.
      for (std::size_t p; (p = aplic.find(letter)) != std::string::npos;) aplic.erase(p, 1);
      if (on) aplic += letter;
    };
    apply(applicationCode(rt), journalVar(rt, "XAPL") == "D");
    // When the application is accounting itself, the first answer has already settled "C";
    // applying the second would override it.
    if (applicationCode(rt) != "C") apply("C", journalVar(rt, "XCONTAB") == "D");
    rt.setVar("TJUR_APLIC", Value::chr(padRight(aplic, 10)));
    return true;
  };
  d->mayOpen = [](Runtime& rt, char op) -> std::string {
    // A filled ICATFIS marks an imported journal, which is refused deletion just like a reserved
    // one. Other operations are not limited here.
    if (op == 'D' && (journalVar(rt, col::REZ) == "D" || filled(rt, col::ICATFIS)))
      return text::kReserved;
    return "";
  };
  d->guards = {familyGuard("tdoc", text::kTypesProgress, text::kJournalInTypes),
               familyGuard("tran", text::kJournalReceiptsProgress, text::kJournalInReceipts),
               familyGuard("inc", text::kCashProgress, text::kJournalInCash)};
  return d;
}

}  // namespace qv::doctypes
