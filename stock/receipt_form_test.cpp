// The rules of the receipt header's fields, each with the text the user
// reads: one table of cases over the form's own fields (their validations
// called as the form calls them), on the demo database.
#include "stock/receipt_form.h"

#include <gtest/gtest.h>

#include "business/register_business.h"
#include "parties/register_parties.h"
#include "platform/value/numfmt.h"
#include "stock/receipt_letters.h"
#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

using testing::kImport;
using testing::kInternal;
using testing::kValidated;

class ReceiptForm : public testing::Receipts {
 protected:
  void SetUp() override {
    testing::Receipts::SetUp();
    parties::registerPartiesFunctions(ws->rt.registry());
    business::registerBusinessFunctions(ws->rt.registry());
  }
  // The buffer of receipt `number` as the form reads it.
  void read(const std::string& number) {
    ASSERT_TRUE(ws->at(number));
    table::Table& t = ws->t("tran");
    for (const table::FieldDesc& f : t.fields())
      ws->rt.setVar("TRAN_" + f.name, t.get(t.fieldPos(f.name)));
    loadExtras(ws->rt);
  }
  // What the field's rule answers to `value` in `op`.
  std::string rule(char op, const std::string& field, const Value& value) {
    for (const entity::FormField& f : receiptFields(ws->rt, {op, false, 1, ""}))
      if (f.field == field) return f.valid ? f.valid(ws->rt, value) : "(no rule)";
    return "(no field)";
  }
};

TEST_F(ReceiptForm, EveryFieldRuleRefusesWithItsText) {
  struct Case {
    const char* field;
    Value value;
    std::vector<std::pair<const char*, Value>> before;  // buffer values set first
    std::string want;
  };
  auto chr = [](const char* s) { return Value::chr(s); };
  auto num = [](double d) { return Value::num(d, 14, 2); };
  auto day = [](int m, int d) { return Value::date(Date::fromYmd(2024, m, d)); };
  const std::vector<Case> cases = {
      {"NRTRAN", chr("      "), {}, "Nr.receptie vid !"},
      {"NRTRAN", chr("240001"), {}, "Receptie EXISTENTA !"},
      {"NRTRAN", chr("249999"), {}, ""},
      {"MODEL", chr(" "), {}, "Cod model absent !"},
      {"MODEL", chr("Z"), {}, "Tip document INEXISTENT !"},
      {"MODEL", chr("A"), {}, ""},
      {"GEST", chr("ZZ  "), {}, "Gestiune INEXISTENTA !"},
      {"GEST", chr("01  "), {}, ""},
      {"GEST", chr("    "), {}, ""},
      {"FURNIZOR", chr("9999999"), {{"TIPFURN", chr("F")}}, "Partener INEXISTENT !"},
      {"FURNIZOR", chr("0001   "), {{"TIPFURN", chr("F")}}, ""},
      {"FURVAMA", chr("9999999"), {}, "Firma INEXISTENTA !"},
      {"FVAMA", chr("I"), {{"FURVAMA", chr("       ")}}, "Furnizor vama necompletat !"},
      {"FVAMA", chr("F"), {{"FURVAMA", chr("0002   ")}}, ""},
      {"FCHEL", chr("F"), {{"FURCHEL", chr("       ")}}, "Furnizor cheltuieli necompletat !"},
      {"TVAVAMA",
       num(22.80),
       {{"VALVAMA", num(140)}, {"TXVAMA", num(100)}, {"ACC", num(20)}, {"TVAVAMA", num(22.80)}},
       "Total vama # sume partiale !"},
      {"TVAVAMA",
       num(22.80),
       {{"VALVAMA", num(142.80)}, {"TXVAMA", num(100)}, {"ACC", num(20)}, {"TVAVAMA", num(22.80)}},
       ""},
      {"TVACHEL", num(30), {{"VALCHEL", num(20)}}, "Total cheltuieli < T.V.A. cheltuieli !"},
      {"FDSCAD", day(3, 1), {{"DATADOC", day(3, 5)}}, "Data scadenta < data document !"},
      {"VDSCAD",
       day(4, 1),
       {{"FURVAMA", chr("       ")}, {"DATAVAMA", day(3, 5)}},
       "Informatii vama incomplete. Nu poate avea o data de scadenta !"},
      {"CDSCAD",
       day(4, 1),
       {{"FURCHEL", chr("0002   ")}, {"DATACHEL", Value::date(Date{})}},
       "Informatii cheltuieli incomplete. Nu poate avea o data de scadenta !"},
      // A valid purchase code (the demo's dictionary knows "1", "A", "a")
      // of the allowed list.
      {"OPTVA", chr("1A   "), {}, "Operatie TVA incompleta !"},
      {"OPTVA", chr("     "), {}, "Operatie TVA nepermisa !"},
      {"OPTVA", chr("1Aa  "), {}, ""},
      {"DELEG", chr("99999"), {}, "Persoana (Delegat) INEXISTENTA !"},
      {"DELEG", chr("     "), {}, ""},
      // The document letters the VAT correspondences know (the demo's "FA":
      // "F"); a blank one only without its creditor.
      {"FDOC", chr("B"), {}, "Tip document furnizor nedefinit!"},
      {"FDOC", chr("F"), {}, ""},
      {"FVAMA", chr(" "), {{"FURVAMA", chr("0002   ")}}, "Tip document furnizor nedefinit!"},
      {"FVAMA", chr(" "), {{"FURVAMA", chr("       ")}}, ""},
      {"FCHEL", chr("X"), {{"FURCHEL", chr("0002   ")}}, "Tip document furnizor nedefinit!"},
      // The centre: a term of the receipts' rubric.
      {"CENTDOC", chr("C9         "), {}, "Termen INEXISTENT !"},
      {"CENTDOC", chr("C1         "), {}, ""},
      {"CENTDOC", chr("           "), {}, ""},
      // The cash register paid the customs part to F-0003, the expenses
      // part to F-0002: neither creditor may change to another.
      {"FURVAMA", chr("0002   "), {}, "Exista incasari inscrise pentru partenerul: F-0003 !"},
      {"FURVAMA", chr("       "), {}, "Exista incasari inscrise pentru partenerul: F-0003 !"},
      {"FURVAMA", chr("0003   "), {}, ""},
      {"FURCHEL", chr("0001   "), {}, "Exista incasari inscrise pentru partenerul: F-0002 !"},
      {"FURCHEL", chr("0002   "), {}, ""},
  };
  ws->append("dict", {{"RUB", Value::chr("Centru      ")},
                      {"TERM", Value::chr("C1")},
                      {"LUNG", Value::num(11)},
                      {"DEN", Value::chr("Centrul unu")}});
  for (auto [part, partner] : {std::pair{"V", "0003"}, {"C", "0002"}})
    ws->append("inc", {{"NRJUR", Value::chr("CA")},
                       {"NRFAC", Value::chr(kImport)},
                       {"TIPFACT", Value::chr(part)},
                       {"TIPPART", Value::chr("F")},
                       {"PARTENER", Value::chr(partner)}});
  for (const Case& c : cases) {
    read(kImport);
    // Every block and letter: import, expenses, due dates editable, delegate.
    ws->rt.setVar("TRAN_FL", Value::chr("IHs(s)dN1"));
    Value allowed = Value::array();
    allowed.arrayRef()->items = {Value::chr("Ix"), Value::chr("1Aa")};
    ws->rt.setVar("XR_LOPTVA", allowed);
    for (const auto& [f, v] : c.before) ws->rt.setVar(std::string("TRAN_") + f, v);
    EXPECT_EQ(rule('A', c.field, c.value), c.want) << c.field << " " << c.value.str();
  }
}

TEST_F(ReceiptForm, ALetterIsProposedByTheCreditorsClassAndAFirmsFiscalCodeChecked) {
  read(kImport);
  ws->rt.setVar("TRAN_FL", Value::chr("IH"));
  auto entering = [&](const char* field) {
    for (const entity::FormField& f : receiptFields(ws->rt, {'A', false, 1, ""}))
      if (f.field == field && f.when) (void)f.when(ws->rt);
    return ws->rt.getVar(std::string("TRAN_") + field).str();
  };
  // F-0001, registered for VAT (class "1"/"J"): the correspondences' "F".
  ws->rt.setVar("TRAN_FURNIZOR", Value::chr("0001   "));
  ws->rt.setVar("TRAN_FDOC", Value::chr("B"));
  EXPECT_EQ(entering("FDOC"), "F");
  // No creditor: no letter.
  ws->rt.setVar("TRAN_FURVAMA", Value::chr("       "));
  ws->rt.setVar("TRAN_FVAMA", Value::chr("F"));
  EXPECT_EQ(entering("FVAMA"), " ");
  // F-0008, a Romanian firm not registered for VAT (class "2"): no letter
  // of its own, the typed one stays and is not recommended when the form
  // is left.
  ws->append("firm", {{"COD", Value::chr("0008")},
                      {"INITIALE", Value::chr("OMEGA SERVICII SRL")},
                      {"TIP", Value::chr("F")},
                      {"COD1", Value::chr("14399840")},
                      {"LOCALITATE", Value::chr("Cluj-Napoca")}});
  ws->rt.setVar("TRAN_FURCHEL", Value::chr("0008   "));
  ws->rt.setVar("TRAN_FCHEL", Value::chr("F"));
  EXPECT_EQ(entering("FCHEL"), "F");
  EXPECT_EQ(notRecommended(ws->rt, kLetterParts[2]), "Tip document cheltuieli nerecomandat!");
  EXPECT_EQ(notRecommended(ws->rt, kLetterParts[0]), "");
  ws->rt.setVar("TRAN_FURNIZOR", Value::chr("0008   "));
  EXPECT_TRUE(supplierUnregistered(ws->rt));
  // The supplier's fiscal code against its country: a warning only.
  ws->messages.clear();
  EXPECT_EQ(rule('A', "FURNIZOR", Value::chr("0001   ")), "");
  EXPECT_TRUE(ws->messages.empty()) << ws->messages.front();
  // A Romanian firm whose fiscal code fails its check.
  ws->append("firm", {{"COD", Value::chr("0009")},
                      {"INITIALE", Value::chr("DELTA SRL")},
                      {"TIP", Value::chr("F")},
                      {"COD1", Value::chr("RO18547291")},
                      {"LOCALITATE", Value::chr("Bucuresti")}});
  EXPECT_EQ(rule('A', "FURNIZOR", Value::chr("0009   ")), "");
  ASSERT_EQ(ws->messages.size(), 1u);
  EXPECT_NE(ws->messages.front().find("0009"), std::string::npos) << ws->messages.front();
}

TEST_F(ReceiptForm, ADueDateFollowsItsDocumentsDate) {
  read(kImport);
  auto field = [&](const char* name, const char* flags) {
    ws->rt.setVar("TRAN_FL", Value::chr(flags));
    for (const entity::FormField& f : receiptFields(ws->rt, {'E', false, 1, ""}))
      if (f.field == name) return f;
    return entity::FormField{};
  };
  auto day = [](int d) { return Date::fromYmd(2024, 3, d); };
  // Typing the document's date, as the form does: entered, then checked.
  auto type = [&](const char* name, Date d) {
    entity::FormField f = field(name, "IHs");
    ASSERT_TRUE(f.when && f.valid) << name;
    (void)f.when(ws->rt);
    ws->rt.setVar(std::string("TRAN_") + name, Value::date(d));
    EXPECT_EQ(f.valid(ws->rt, Value::date(d)), "") << name;
  };
  auto due = [&](const char* name) { return ws->rt.getVar(std::string("TRAN_") + name).date(); };
  const Value days = ws->rt.eval("COFCT('SCADENTA-F')");
  const int n = days.isNum() ? static_cast<int>(days.num()) : 0;
  EXPECT_GT(n, 0) << "the demo's SCADENTA-F";
  ws->rt.setVar("TRAN_FDSCAD", Value::date(Date{}));
  type("DATADOC", day(10));
  EXPECT_EQ(due("FDSCAD"), Date{day(10).day + n});
  // The same date again keeps a due date typed meanwhile; another moves it.
  ws->rt.setVar("TRAN_FDSCAD", Value::date(day(25)));
  type("DATADOC", day(10));
  EXPECT_EQ(due("FDSCAD"), day(25));
  type("DATADOC", day(12));
  EXPECT_EQ(due("FDSCAD"), Date{day(12).day + n});
  // Customs: only with its creditor.
  ws->rt.setVar("TRAN_VDSCAD", Value::date(Date{}));
  ws->rt.setVar("TRAN_FURVAMA", Value::chr("       "));
  type("DATAVAMA", day(11));
  EXPECT_TRUE(due("VDSCAD").empty());
  ws->rt.setVar("TRAN_FURVAMA", Value::chr("0002   "));
  type("DATAVAMA", day(11));
  EXPECT_EQ(due("VDSCAD"), Date{day(11).day + n});
  // Computed, it is display only without "(s)".
  EXPECT_FALSE(field("VDSCAD", "IHs").when(ws->rt));
  EXPECT_TRUE(field("VDSCAD", "IHs(s)").when(ws->rt));
  ws->rt.setVar("TRAN_VDSCAD", Value::date(Date{}));
  EXPECT_TRUE(field("VDSCAD", "IHs").when(ws->rt));
}

TEST_F(ReceiptForm, TheBodyFollowsTheLotKindAndTheFlags) {
  auto fields = [&](const char* flags) {
    read(kImport);
    ws->rt.setVar("TRAN_FL", Value::chr(flags));
    std::string out;
    for (const entity::FormField& f : receiptFields(ws->rt, {'A', false, 1, ""}))
      if (!f.shows) out += f.field + " ";
    return out;
  };
  const std::string head =
      "NRTRAN TIPDCM MODEL DATAINT GEST TIPFURN FURNIZOR FDOC NRDOC DATADOC "
      "TVAIFURN OPTVA ";
  EXPECT_EQ(fields("I"), head +
                             "VALDOL MONEDA CURS VAL FURVAMA FVAMA NRVAMA DATAVAMA VDSCAD VALVAMA "
                             "TXVAMA ACC TVAVAMA ");
  EXPECT_EQ(fields("Cs"), head + "FDSCAD VAL TVA ");
  EXPECT_EQ(fields("PH1"), head +
                               "VAL FURCHEL FCHEL NRCHEL DATACHEL CDSCAD VALCHEL TVACHEL "
                               "CENTDOC ");
  EXPECT_EQ(fields("SdN"), head + "VAL DELEG NRCMD ");
}

TEST_F(ReceiptForm, TheDocumentsAreApartInTheFormAndJoinedInTheRecord) {
  read(kValidated);
  const std::string whole = ws->field("tran", "NRDOC").str();
  EXPECT_EQ(ws->rt.getVar("TRAN_FDOC").str(), whole.substr(0, 1));
  EXPECT_EQ(ws->rt.getVar("TRAN_NRDOC").str(), whole.substr(1));
  ws->rt.setVar("TRAN_FDOC", Value::chr("B"));
  joinDocuments(ws->rt);
  EXPECT_EQ(ws->rt.getVar("TRAN_NRDOC").str(), "B" + whole.substr(1));
  EXPECT_EQ(ws->rt.getVar("TRAN_NRDOC").str().size(), 20u);
  // The rate: lei over currency, 6 decimals; 0 without a currency value.
  read(kImport);
  const double valdol = ws->field("tran", "VALDOL").num();
  ASSERT_NE(valdol, 0);
  EXPECT_DOUBLE_EQ(ws->rt.getVar("TRAN_CURS").num(),
                   roundDecimal(ws->field("tran", "VAL").num() / valdol, 6));
  read(kInternal);
  EXPECT_EQ(ws->rt.getVar("TRAN_CURS").num(), 0);
  EXPECT_EQ(ws->rt.getVar("TRAN_FL").str(), "CHc");
}

}  // namespace
}  // namespace qv::stock
