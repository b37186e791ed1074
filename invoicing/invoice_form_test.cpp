// The header form of an outgoing document: every field check with the text
// the user reads, and which fields open by journal, operation, state and
// flags (one table of cases each, over the form's own fields).
#include "invoicing/invoice_form.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "invoicing/invoice_form_keys.h"
#include "invoicing/invoice_header.h"
#include "invoicing/invoice_testkit.h"
#include "platform/value/text.h"
#include "reference/reference_testkit.h"
#include "scripts/testing/test_screen.h"

namespace qv::invoicing {
namespace {

using Vars = std::vector<std::pair<const char*, Value>>;

// Fills the header buffer with a known sales invoice, changes a few variables for a case, and
// compares what the form's rules, field states and named checks answer with the exact text or
// field list expected. SetUp stores the invoices and the dictionary term that the cases refer to;
// buffer writes the FAC_ variables, and rule or an evaluated formula then works on them in the
// same runtime. The buffer therefore has to be filled before the fields are asked for or a formula
// runs. The order-number test at the end needs no fixture, since it only does arithmetic on
// widths.
class InvoiceForm : public testing::Invoices {
 protected:
  void SetUp() override {
    testing::Invoices::SetUp();
    // The stored invoices differ in whether a return may refer to them: 000101 is validated and
    // has a partner and an order number to copy, 000102 has a blank state, and 000104 is validated
    // but carries the operation Iz.
    testing::addHeader(*ws, "MVF  ", "FACT ", "000101", "", "V  ",
                       {{"CODBENEF", Value::chr("0001")}, {"NRCMD", Value::chr("CMD7")}});
    testing::addHeader(*ws, "MVF  ", "FACT ", "000102", "", "   ");
    testing::addHeader(*ws, "MVF  ", "FACT ", "000104", "", "V  ", {{"OPTVA", Value::chr("Iz")}});
    // With 000103 held as a RETUR, a FACT numbered 000103 in the journal MVR has a free
    // type-and-number key and is refused on the journal's number alone.
    testing::addHeader(*ws, "MVR  ", "RETUR", "000103", "", "   ");
    ws->append("dict", {{"RUB", Value::chr("Centru      ")},
                        {"TERM", Value::chr("C1")},
                        {"LUNG", Value::num(11)},
                        {"DEN", Value::chr("Centrul unu")}});
  }
  // A new sales invoice of type FACT in the buffer, then `vars`.
  void buffer(const Vars& vars) {
    // Only these variables are reset by each call. Others, such as FAC_NRSEC, FAC_OPTVA or
    // FAC_TVAIBENEF, keep what an earlier case left, so a case that depends on one has to set it.
    const Vars base = {{"NRJUR", Value::chr("MVF  ")},
                       {"TIP", Value::chr("FACT ")},
                       {"MODEL", Value::chr("A")},
                       {"NRFAC", Value::chr("000200")},
                       {"INTRS", Value::chr("   ")},
                       {"NRRS", Value::chr(std::string(12, ' '))},
                       {"STARE", Value::chr("   ")},
                       {"FL", Value::chr("")},
                       {"MODRS", Value::logical(false)},
                       {"TIPBENEF", Value::chr("F")},
                       {"CODBENEF", Value::chr("0001   ")},
                       {"DATAFAC", Value::date(Date::fromYmd(2024, 3, 10))},
                       {"DSCAD", Value::date(Date::fromYmd(2024, 3, 20))},
                       {"MONEDA", Value::chr("   ")},
                       {"CURS", Value::num(0)}};
    for (const auto& [f, v] : base) ws->rt.setVar(std::string("FAC_") + f, v);
    // Written after the base, so a case's value replaces the base value of the same name.
    for (const auto& [f, v] : vars) ws->rt.setVar(std::string("FAC_") + f, v);
  }
  // What the field's rule answers to `value` in `op`.
  std::string rule(char op, const std::string& field, const Value& value) {
    // The fields are built anew on each call, from the buffer as it stands at that moment.
    for (const entity::FormField& f : invoiceFields(ws->rt, {op, false, 1, ""}))
      if (f.field == field) return f.valid ? f.valid(ws->rt, value) : "(no rule)";
    // The two bracketed answers keep a missing field or a field without a rule from passing as "",
    // which means the value was accepted.
    return "(no field)";
  }
};

// Each case starts from the base invoice with its own changes and gives one value to one field's
// rule, in adding mode. An empty text means the rule accepts the value; each refusal stands beside
// a nearby value that passes where the limit matters, such as a due date of 9 March against 10
// March for a document dated 10 March.
TEST_F(InvoiceForm, EveryFieldCheckRefusesWithItsText) {
  struct Case {
    const char* field;
    Value value;
    Vars before;
    std::string want;
  };
  auto chr = [](const char* s) { return Value::chr(s); };
  auto day = [](int m, int d) { return Value::date(Date::fromYmd(2024, m, d)); };
  // Journal and type change together; the rest of the base invoice stays.
  const Vars asReturn = {{"NRJUR", chr("MVR  ")}, {"TIP", chr("RETUR")}};
  // One text covers the three refusals tried below, so the cases differ only in which stored
  // invoice they name.
  const char* badRef =
      "Fact.referita nu este finala/nu exista/este cu TVA la inc./este reevaluata ...";
  // The number cases separate two tests: type FACT with 000101 meets the same type and number,
  // while FACX with 000101 has a free key but meets the journal's own number. For the special
  // number, the letter in 00012A is refused with the series AB and accepted with a blank one.
  const std::vector<Case> cases = {
      {"NRFAC", chr("      "), {}, "Nr. document vid !"},
      {"NRFAC", chr("000101"), {}, "Document EXISTENT !"},
      // Another type of the same journal: the journal's number is taken.
      {"NRFAC", chr("000101"), {{"TIP", chr("FACX ")}}, "Factura EXISTENTA !"},
      {"NRFAC", chr("000103"), {{"NRJUR", chr("MVR  ")}}, "Factura EXISTENTA !"},
      {"NRFAC", chr("000101"), {{"NRJUR", chr("MVI  ")}, {"TIP", chr("BONC ")}}, ""},
      {"NRFAC", chr("000200"), {}, ""},
      {"NRRS", chr("00012A      "), {{"INTRS", chr("AB ")}}, "Nr.regim special eronat !"},
      {"NRRS", chr("000123      "), {{"INTRS", chr("AB ")}}, ""},
      {"NRRS", chr("00012A      "), {}, ""},
      {"NRSEC", chr("000102"), asReturn, badRef},  // not validated
      {"NRSEC", chr("000104"), asReturn, badRef},  // VAT on collection
      {"NRSEC", chr("000999"), asReturn, badRef},  // none
      {"NRSEC", chr("000101"), asReturn, ""},
      {"DATAFAC", Value::date(Date{}), {}, "Data document necompletata!"},
      {"DATAFAC", day(3, 12), {}, ""},
      {"DSCAD", day(3, 9), {}, "Data scadenta < data document !"},
      {"DSCAD", day(3, 10), {}, ""},
      {"MODEL", chr(" "), {}, "Cod model absent !"},
      {"MODEL", chr("Z"), {}, "Tip document INEXISTENT !"},
      {"DELEG", chr("99999"), {{"FL", chr("d")}}, "Persoana (Delegat) INEXISTENTA !"},
      {"DELEG", chr("     "), {{"FL", chr("d")}}, ""},
      {"CODBENEF", chr("9999999"), {}, "Client INEXISTENT !"},
      {"CODBENEF", chr("       "), {}, "Client INEXISTENT !"},
      {"CODBENEF", chr("0001   "), {}, ""},
      {"MONEDA", chr("QQQ"), {{"FL", chr("E")}}, "Moneda INEXISTENTA !"},
      {"MONEDA", chr("   "), {{"FL", chr("E")}}, ""},
      {"CENTDOC", chr("C9         "), {{"FL", chr("1")}}, "Termen INEXISTENT !"},
      {"CENTDOC", chr("C1         "), {{"FL", chr("1")}}, ""},
  };
  // The buffer is refilled for every case because an accepted value may write to it, as the
  // reference does with the partner and the order number.
  for (const Case& c : cases) {
    buffer(c.before);
    EXPECT_EQ(rule('A', c.field, c.value), c.want) << c.field << " '" << c.value.str() << "'";
  }
  // The allowed list of the type: a code outside it is refused.
  buffer({{"FL", chr("J")}});
  // The list is set after buffer, which does not touch XF_LOPTVA. It holds one entry, and the
  // blank operation typed next is not covered by it.
  ws->rt.setVar("XF_LOPTVA", Value::array({chr("1Aa")}));
  EXPECT_EQ(rule('A', "OPTVA", chr("     ")), "Operatie TVA nepermisa !");
  // An accepted reference brings the invoice's partner and order number.
  buffer(asReturn);
  // Asserted rather than expected, because the two reads below look at what the accepting rule
  // wrote.
  ASSERT_EQ(rule('A', "NRSEC", chr("000101")), "");
  EXPECT_EQ(bufferText(ws->rt, "CODBENEF"), "0001   ");
  // CMD7 comes from the stored row of 000101; the blanks are trimmed because the text may be
  // padded to the column's width.
  EXPECT_EQ(trimBlanks(bufferText(ws->rt, "NRCMD")), "CMD7");
}

// Asks every field for its state under one operation and compares the names of the open ones with
// the case's list, so a field opened by mistake fails as surely as one left locked.
TEST_F(InvoiceForm, FieldsOpenByJournalOperationStateAndFlags) {
  struct Case {
    char op;
    Vars before;
    std::vector<std::string> open;  // every other field of the form is locked
  };
  auto chr = [](const char* s) { return Value::chr(s); };
  // The flags are read by comparing cases. When adding, CJ(s)E opens NRCMD, OPTVA, MONEDA and CURS
  // and takes DSCAD away from the plain list; when editing, CJ1 opens NRCMD, OPTVA and CENTDOC.
  // With the state V, the same letters plus E leave NRCMD, DSCAD, MODEL and CENTDOC, so the state
  // wins over J and E.
  const std::vector<Case> cases = {
      {'A', {}, {"INTRS", "NRFAC", "TIPBENEF", "CODBENEF", "DATAFAC", "DSCAD", "MODEL"}},
      {'A',
       {{"MODRS", Value::logical(true)}},
       {"INTRS", "NRRS", "NRFAC", "TIPBENEF", "CODBENEF", "DATAFAC", "DSCAD", "MODEL"}},
      // A return: the reference, not the partner.
      {'A',
       {{"NRJUR", chr("MVR  ")}, {"TIP", chr("RETUR")}},
       {"NRSEC", "INTRS", "NRFAC", "DATAFAC", "DSCAD", "MODEL"}},
      {'A',
       {{"NRJUR", chr("MVI  ")}},
       {"NRFAC", "TIPBENEF", "CODBENEF", "DATAFAC", "DSCAD", "MODEL"}},
      // Flags: order number, VAT operation, locked due date, currency.
      {'A',
       {{"FL", chr("CJ(s)E")}},
       {"INTRS", "NRFAC", "NRCMD", "TIPBENEF", "CODBENEF", "DATAFAC", "MODEL", "OPTVA", "MONEDA",
        "CURS"}},
      {'E', {}, {"DATAFAC", "DSCAD", "MODEL"}},
      {'E', {{"FL", chr("CJ1")}}, {"NRCMD", "DATAFAC", "DSCAD", "MODEL", "OPTVA", "CENTDOC"}},
      // Validated: the date, the VAT operation and the currency stay.
      {'E', {{"STARE", chr("V  ")}, {"FL", chr("CJ1E")}}, {"NRCMD", "DSCAD", "MODEL", "CENTDOC"}},
      {'V', {{"FL", chr("CJ1E")}}, {}},
      {'D', {}, {}},
  };
  for (const Case& c : cases) {
    buffer(c.before);
    std::vector<std::string> open;
    // Fields with a shows member and fields without a state function are left out; of the rest,
    // any state but kLocked counts as open.
    for (const entity::FormField& f : invoiceFields(ws->rt, {c.op, false, 1, ""}))
      if (!f.shows && f.stateOf && f.stateOf(ws->rt, {c.op, false, 1, ""}) != entity::kLocked)
        open.push_back(f.field);
    // Both lists are sorted, so the order of the fields on the form plays no part in the result.
    std::sort(open.begin(), open.end());
    std::vector<std::string> want = c.open;
    std::sort(want.begin(), want.end());
    // The case number is the distance from the first element, which works because c is a reference
    // into the vector and not a copy.
    EXPECT_EQ(open, want) << c.op << " case " << (&c - cases.data());
  }
}

// Adds a column to the invoices' table and follows it onto the form. The workstation is released
// before the file is changed and built again afterwards, so the new one opens the table with the
// added column.
TEST_F(InvoiceForm, TheInstallationsOwnFieldsShowWithTheFlagP) {
  // fac with a field of its own.
  ws.reset();
  reference::testing::restructure(path + "/FAC.DBF", {{"CULOARE", 'C', 10, 0, 0}});
  ws = std::make_unique<testing::Workstation>(path);
  testing::equip(*ws);
  ASSERT_TRUE(ws->ok);
  scripts::testing::RecordingScreen screen(ws->rt);
  // Answers -1 when the form has no such field, which keeps an absent field apart from one that is
  // shown but locked.
  auto state = [&](const char* flags, char op) {
    buffer({{"FL", Value::chr(flags)}});
    for (const entity::FormField& f : invoiceFields(ws->rt, {op, false, 1, ""}))
      if (f.field == "CULOARE") return f.stateOf(ws->rt, {op, false, 1, ""});
    return -1;
  };
  // The two flag texts differ only in the lower-case p, so that letter alone brings the field in.
  // Viewing with the same flags still shows it, locked.
  EXPECT_EQ(state("vST", 'E'), -1);
  EXPECT_EQ(state("vSTp", 'E'), entity::kEditable);
  EXPECT_EQ(state("vSTp", 'A'), entity::kEditable);
  EXPECT_EQ(state("vSTp", 'V'), entity::kLocked);
}

// Leaving the form: a partner whose declaration class cannot be told gives
// its message as a warning; a classified one, or no partner, says nothing.
TEST_F(InvoiceForm, APartnerWithoutADeclarationClassIsWarnedOnLeaving) {
  std::vector<std::string> asked;
  ws->rt.registry().addCallable("TIP_PART394", [&asked](Runtime& rt, Args& a) {
    asked.push_back(a[0].str() + " " + rt.eval("DTOS(FAC_DATAFAC)").str());
    // Partner F0002 is the one that cannot be classified. Its message goes back through argument
    // 17 and the result is false; for others the message is empty.
    const bool known = a[0].str() != "F0002";
    a.setRef(17, Value::chr(known ? "" : "Localitate incompleta"));
    return Value::logical(known);
  });
  buffer({});
  ws->messages.clear();
  partnerClassWarning(ws->rt);
  EXPECT_TRUE(ws->messages.empty());
  buffer({{"CODBENEF", Value::chr("0002   ")}});
  partnerClassWarning(ws->rt);
  EXPECT_EQ(ws->messages, std::vector<std::string>{"Localitate incompleta"});
  buffer({{"CODBENEF", Value::chr("       ")}});
  partnerClassWarning(ws->rt);
  // Three calls leave two entries: the blank partner is never sent to the classification. The
  // recorded code is the kind followed by the code without its padding, F and 0001 giving F0001.
  EXPECT_EQ(asked, (std::vector<std::string>{"F0001 20240310", "F0002 20240310"}));
}

// The header's checks by name, over the buffer: each refusal told.
TEST_F(InvoiceForm, TheChecksAreCallableByNameOverTheBuffer) {
  struct Case {
    const char* formula;
    Vars vars;
    bool ok;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"VALID_NRSEC()", {{"NRSEC", Value::chr("000101")}}, true, ""},
      {"VALID_NRSEC()",
       {{"NRSEC", Value::chr("000102")}},
       false,
       "Fact.referita nu este finala/nu exista/este cu TVA la inc./este reevaluata ..."},
      {"VALID_BENEF()", {{"CODBENEF", Value::chr("0002   ")}}, true, ""},
      {"VALID_BENEF()", {{"CODBENEF", Value::chr("9999   ")}}, false, "Client INEXISTENT !"},
      {"VFAC_OPTVA()", {{"OPTVA", Value::chr("QQ   ")}}, false, "Operatie TVA incompleta !"},
      {"VAL_DATATVA24(STOD('20240301'), STOD('20240331'))", {}, true, ""},
  };
  // Messages are cleared after the buffer is filled, so the first one found belongs to the formula
  // just evaluated; an accepted check must leave none.
  for (const Case& c : cases) {
    buffer(c.vars);
    ws->messages.clear();
    EXPECT_EQ(ws->rt.eval(c.formula).logical(), c.ok) << c.formula;
    EXPECT_EQ(ws->messages.empty() ? "" : ws->messages.front(), c.message) << c.formula;
  }
  // The reference copied its invoice's partner; the due date follows the date.
  buffer({{"NRSEC", Value::chr("000101")}, {"CODBENEF", Value::chr("       ")}});
  ASSERT_TRUE(ws->rt.eval("VALID_NRSEC()").logical());
  EXPECT_EQ(trimBlanks(ws->rt.getVar("FAC_CODBENEF").str()), "0001");
  buffer({{"DSCAD", Value::date(Date{})}});
  ASSERT_TRUE(ws->rt.eval("REFR_DSCAD()").logical());
  // The gap between the two dates is compared with the configured number of days, so the test
  // holds whatever that setting is.
  EXPECT_EQ(ws->rt.eval("FAC_DSCAD - FAC_DATAFAC").num(), ws->rt.eval("COFCT('SCADENTA-C')").num());
}

// The VAT-on-collection checks by name: the partner's status into the
// buffer, the table's rule alone (its refusal told, its message a warning),
// and the VAT due date never typed.
TEST_F(InvoiceForm, TheVatOnCollectionChecksAreCallableByName) {
  // The two functions registered here replace the partner lookup and the table's rule, so the test
  // decides the answers and sees the arguments.
  Registry& reg = ws->rt.registry();
  std::vector<std::string> asked;
  reg.addCallable("GET_TVAISOC", [](Runtime&, Args&) { return Value::chr("D"); });
  reg.addCallable("VAL_OPTVAI", [&asked](Runtime&, Args& a) {
    asked.push_back(a[1].str() + a[2].str() + trimBlanks(a[3].str()));
    const std::string op = trimBlanks(a[3].str());
    if (op == "Iz") a.setRef(5, Value::chr("Operatie TVA la incasare nepermisa !"));
    // Ix sets a message yet returns true, while Iz sets one and returns false; this separates a
    // warning from a refusal.
    if (op == "Ix") a.setRef(5, Value::chr("Atentie la operatie !"));
    return Value::logical(op != "Iz");
  });
  ws->rt.declarePublic("ATVAI", Value::array());
  struct Case {
    const char* formula;
    Vars vars;
    bool ok;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"VAL_TVAI('Iz')",
       {{"TVAIBENEF", Value::chr("N")}},
       false,
       "Operatie TVA la incasare nepermisa !"},
      {"VAL_TVAI()", {{"OPTVA", Value::chr("Ix   ")}}, true, "Atentie la operatie !"},
      {"VAL_TVAI()", {{"OPTVA", Value::chr("E    ")}}, true, ""},
      {"WHENEXT()", {}, false, ""},
  };
  for (const Case& c : cases) {
    // The base list has no TVAIBENEF, so the N of the first case would carry over. It is reset
    // before buffer, which lets a case still give its own value.
    ws->rt.setVar("FAC_TVAIBENEF", Value::chr(" "));
    buffer(c.vars);
    ws->messages.clear();
    EXPECT_EQ(ws->rt.eval(c.formula).logical(), c.ok) << c.formula;
    EXPECT_EQ(ws->messages.empty() ? "" : ws->messages.front(), c.message) << c.formula;
  }
  EXPECT_EQ(asked.front(), "DNIz");
  // A person's status is "N" from 2013 on, " " before.
  buffer({{"TIPBENEF", Value::chr("P")}, {"TVAIBENEF", Value::chr("?")}});
  EXPECT_EQ(ws->rt.eval("PTVAI_PART()").str(), "N");
  // The status is both returned and written over the "?" in the buffer.
  EXPECT_EQ(ws->rt.getVar("FAC_TVAIBENEF").str(), "N");
  buffer({{"TIPBENEF", Value::chr("P")}, {"DATAFAC", Value::date(Date::fromYmd(2012, 5, 2))}});
  EXPECT_EQ(ws->rt.eval("PTVAI_PART()").str(), " ");
}

// FIRM_FLGCR: the code of the row picked in the partner list of the kind.
TEST_F(InvoiceForm, ThePickedPartnersCodeComesBackByKind) {
  // FIRM_FLGCR works from the current rows, so both tables are opened and placed first: firm on
  // 0002 by a seek, gest on its first row.
  ASSERT_TRUE(h_UseAlias(ws->rt, {"firm", "gest"}));
  table::Table& firm = ws->t("firm");
  (void)firm.setOrder(1);
  ASSERT_TRUE(firm.seek(Value::chr("0002"), table::SeekMode::Exact).ok() && firm.found());
  (void)ws->t("gest").goTop();
  // The leading @ in the formulas passes XCOD by reference, so the variable must exist beforehand;
  // "?" shows whether it was overwritten.
  ws->rt.declarePrivate("XCOD", Value::chr("?"));
  EXPECT_TRUE(ws->rt.eval("FIRM_FLGCR(@XCOD, 'F')").logical());
  EXPECT_EQ(trimBlanks(ws->rt.getVar("XCOD").str()), "0002");
  EXPECT_TRUE(ws->rt.eval("FIRM_FLGCR(@XCOD, 'G')").logical());
  EXPECT_EQ(trimBlanks(ws->rt.getVar("XCOD").str()), "01");
  // An unknown kind returns false and leaves the previous code, 01, in place.
  EXPECT_FALSE(ws->rt.eval("FIRM_FLGCR(@XCOD, 'X')").logical());
  EXPECT_EQ(trimBlanks(ws->rt.getVar("XCOD").str()), "01");
}

TEST(InvoiceOrderNumber, ReadsAsOneOrSeveralNumbersByWidth) {
  struct Case {
    int width, length;
    OrderNumber::Kind kind;
  };
  // Several numbers fit when the width is a multiple of the length plus one, with or without the
  // last comma: 20 is 3 x 7 less 1, 27 is 4 x 7 less 1 and 12 is 2 x 6. Width 13 with length 5
  // matches neither 12 nor 17, so it is plain, as is a field narrower than one number.
  for (const Case& c : std::vector<Case>{{12, 12, OrderNumber::One},
                                         {20, 6, OrderNumber::Several},  // 3 x "nnnnnn,"
                                         {27, 6, OrderNumber::Several},  // 4 numbers
                                         {12, 5, OrderNumber::Several},  // 2 x "nnnnn,"
                                         {13, 5, OrderNumber::Plain},
                                         {12, 0, OrderNumber::Plain},
                                         {4, 6, OrderNumber::Plain}})
    EXPECT_EQ(orderNumberOf(c.width, c.length, false).kind, c.kind) << c.width << "/" << c.length;
  EXPECT_TRUE(orderNumberOf(6, 6, true).upper);
  // Width 8 fits neither one number of 6 nor a whole repetition of 7, so the rubric's request for
  // upper case is dropped.
  EXPECT_FALSE(orderNumberOf(8, 6, true).upper);
}

}  // namespace
}  // namespace qv::invoicing
