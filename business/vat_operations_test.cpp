// The VAT-operation table: the built-in rows, the settings of section TVAI
// and their refusals, the codes offered (twins ordered by the permitted
// kinds) and the code check with its messages; the argument checks that end
// the run.
#include "business/vat_operations.h"

#include "business/business_testkit.h"

namespace qv::business {
namespace {

using coretest::EnvVars;
using testing::BusinessRun;

std::vector<std::string> texts(const std::vector<Value>& v) {
  std::vector<std::string> out;
  for (const Value& x : v) out.push_back(x.str());
  return out;
}

std::vector<Value> codes(std::initializer_list<const char*> c) {
  std::vector<Value> out;
  for (const char* s : c) out.push_back(Value::chr(s));
  return out;
}

const std::vector<Value> kCodes = codes({"I19", "Ix9", "Iz9", "Ix5", "Iz5", "E00"});

TEST(VatOperations, BuiltInRowsAndTheirCodes) {
  const VatRows& rows = builtInVatRows();
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(
      std::count_if(rows.begin(), rows.end(), [](const VatRow& r) { return r.journal == "MR"; }),
      11);
  // Sales, firm "N": one row without partner status, so only "Ix" codes.
  EXPECT_EQ(texts(offeredCodes(rows, "MV", "N", std::string(" "), kCodes, "V")),
            (std::vector<std::string>{"I19", "Ix9", "Ix5", "E00"}));
  CodeCheck c = checkCode(rows, "MV", "N", std::string(" "), "Iz9", "V");
  EXPECT_FALSE(c.allowed);
  EXPECT_EQ(c.message, "OpTva eronat (TVAISoc: N)");
  // Purchases, firm and partner "D": "Iz" first, each before its "Ix" twin.
  EXPECT_EQ(texts(offeredCodes(rows, "MR", "D", std::string("D"), kCodes, "V")),
            (std::vector<std::string>{"I19", "Iz9", "Ix9", "Iz5", "Ix5", "E00"}));
  c = checkCode(rows, "MR", "D", std::string("D"), "Ix9", "V");
  EXPECT_TRUE(c.allowed);
  EXPECT_EQ(c.message, "OpTva Ix (TVAISoc: D, TVAIPart: D)");
  c = checkCode(rows, "MR", "D", std::string("D"), "Iz9", "V");
  EXPECT_TRUE(c.allowed);
  EXPECT_EQ(c.message, "");
  // Purchases N/N: "Ix" first; a twin standing before its code is not repeated.
  EXPECT_EQ(
      texts(offeredCodes(rows, "MR", "N", std::string("N"), codes({"Iz9", "Ix9", "Ix5"}), "V")),
      (std::vector<std::string>{"Ix9", "Iz9", "Ix5"}));
  // Purchases N/?: nothing permitted; a line offers one blank code instead.
  EXPECT_EQ(texts(offeredCodes(rows, "MR", "N", std::string("?"), kCodes, "G")),
            (std::vector<std::string>{"I19", "   ", "E00"}));
  EXPECT_EQ(texts(offeredCodes(rows, "MR", "N", std::string("?"), kCodes, "V")),
            (std::vector<std::string>{"I19", "E00"}));
  // The firm status's blank shows as "_"; other codes always pass; an empty
  // code of a document goes through the table.
  c = checkCode(rows, "MR", " ", std::string(" "), "Iz9", "V");
  EXPECT_EQ(c.message, "OpTva eronat (TVAISoc: _)");
  EXPECT_TRUE(checkCode(rows, "MR", " ", std::string(" "), "E00", "V").allowed);
  EXPECT_FALSE(checkCode(rows, "MR", " ", std::string(" "), "", "V").allowed);
  EXPECT_TRUE(checkCode(rows, "MR", " ", std::string(" "), "", "G").allowed);
}

TEST(VatOperations, RowChecks) {
  auto row = [](std::vector<Value> v) { return Value::array(std::move(v)); };
  const Value ix = Value::chr("Ix"), iz = Value::chr("Iz");
  struct Case {
    Value row;
    bool bad;
  } cases[] = {
      {row({Value::chr("MR"), Value::chr("D"), Value::logical(false), Value::chr("D"), iz, ix,
            Value::chr("OpTva Ix")}),
       false},
      {row({Value::chr("MV"), Value::chr(" "), Value(), Value(), ix, Value()}), false},
      {row({Value::chr("MX"), Value::chr("D"), Value(), Value(), ix, Value()}), true},
      {row({Value::chr("MV"), Value::chr("&"), Value(), Value(), ix, Value()}), true},
      {row({Value::chr("MV"), Value::chr("D"), Value::chr("x"), Value(), ix, Value()}), true},
      {row({Value::chr("MV"), Value::chr("D"), Value(), Value::chr("X"), ix, Value()}), true},
      {row({Value::chr("MV"), Value::chr("D"), Value(), Value(), Value::chr("I9"), Value()}), true},
      {row({Value::chr("MV"), Value::chr("D"), Value(), Value(), ix, ix}), true},
      {row({Value::chr("MV"), Value::chr("D"), Value(), Value(), ix}), true},
      {Value::chr("MV"), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vatRowError("OP_TVAI_03", c.row),
              c.bad ? "Tabela TVAI, eroare in linia: OP_TVAI_03" : "")
        << (&c - cases);
}

// A settings list of 30 with the given rows first.
std::vector<std::optional<Value>> settings(std::vector<Value> rows) {
  std::vector<std::optional<Value>> out(30, Value());
  for (std::size_t i = 0; i < rows.size(); ++i) out[i] = rows[i];
  return out;
}

Value mr(const char* firm, Value partner, const char* k1) {
  return Value::array(
      {Value::chr("MR"), Value::chr(firm), Value(), std::move(partner), Value::chr(k1), Value()});
}

TEST(VatOperations, SettingsTakenOnlyWhole) {
  // No rows: the built-in table, silently.
  VatTable t = buildVatTable(settings({}));
  EXPECT_TRUE(t.builtIn);
  EXPECT_EQ(t.rows.size(), 18u);
  EXPECT_EQ(t.message, "");
  // MR/D with D, N and ? only.
  t = buildVatTable(settings({mr("D", Value::chr("D"), "Iz"), mr("D", Value::chr("N"), "Iz"),
                              mr("D", Value::chr("?"), "Iz")}));
  EXPECT_EQ(t.message, "Tabela TVAI, nu exista toate variantele pentru: MR/D");
  EXPECT_EQ(t.rows.size(), 18u);
  // A duplicate of journal, firm and partner status.
  t = buildVatTable(settings(
      {mr("N", Value(), "Ix"), mr("D", Value::chr("D"), "Iz"), mr("D", Value::chr("D"), "Ix")}));
  EXPECT_EQ(t.message, "Tabela TVAI, eroare in linia: OP_TVAI_03");
  // A faulty line; a setting that could not be read.
  t = buildVatTable(settings({mr("N", Value(), "Ix"), Value::chr("MR")}));
  EXPECT_EQ(t.message, "Tabela TVAI, eroare in linia: OP_TVAI_02");
  std::vector<std::optional<Value>> unread = settings({});
  unread[4].reset();
  EXPECT_EQ(buildVatTable(unread).message, "Eroare citire parametru OP_TVAI_05");
  // A whole table of the settings, empty settings skipped.
  std::vector<Value> whole;
  for (const char* p : {"D", "N", "&", "?", " "}) whole.push_back(mr("D", Value::chr(p), "Iz"));
  whole.insert(whole.begin() + 2, Value::chr(""));
  whole.push_back(mr("N", Value(), "Ix"));
  t = buildVatTable(settings(whole));
  EXPECT_FALSE(t.builtIn);
  EXPECT_EQ(t.message, "");
  EXPECT_EQ(t.rows.size(), 6u);
  // Such a table has no MV rows: a check no row decides is refused.
  CodeCheck c = checkCode(t.rows, "MV", "D", std::string("D"), "Ix9", "V");
  EXPECT_FALSE(c.allowed);
  EXPECT_EQ(c.message, "Operatie TVA eronata (TVAISoc: D, TVAIPart: D)");
}

using VatBindings = BusinessRun;

TEST_F(VatBindings, TheTableFromTheSettingsAndTheChecksOfItsCallers) {
  EXPECT_EQ(eval("LEN(BLD_AVTVAI())").num(), 18);
  params(
      "[TVAI]\r\nOP_TVAI_01={\"MR\",\"D\",.F.,\"D\",\"Iz\",\"Ix\",\"OpTva Ix\"}\r\n"
      "OP_TVAI_02={\"MR\",\"D\",.F.,\"N\",\"Iz\",\"Ix\",\"OpTva Ix\"}\r\n"
      "OP_TVAI_03={\"MR\",\"D\",.F.,\"?\",\"Iz\",\"Ix\",\"OpTva Ix\"}\r\n");
  EXPECT_EQ(eval("LEN(BLD_AVTVAI())").num(), 18);
  params(
      "[TVAI]\r\nOP_TVAI_01={\"MV\",\"N\",NIL,NIL,\"Ix\",NIL}\r\n"
      "OP_TVAI_02={\"MV\",\"D\",NIL,NIL,\"Iz\",\"Ix\",\"Atentie Ix\"}\r\n");
  rt.declarePublic("ATVAI", eval("BLD_AVTVAI()"));
  EXPECT_EQ(eval("LEN(ATVAI)").num(), 2);
  EXPECT_EQ(eval("GET_ATVAIR('MV', 'N')").isNil(), true);
  EXPECT_EQ(eval("LEN(GET_LOPTVA('MV', 'D', NIL, {'Ix1', 'Iz1'}, 'V'))").num(), 2);
  rt.declarePublic("CMSG", Value::chr(""));
  EXPECT_TRUE(eval("VAL_OPTVAI('MV', 'D', ' ', 'Ix1', 'V', @CMSG)").logical());
  EXPECT_EQ(rt.getVar("CMSG").str(), "Atentie Ix (TVAISoc: D)");
  EXPECT_EQ(eval("ERR_ALINE('OP_TVAI_09', {'MV'}, @CMSG)").logical(), true);
  EXPECT_EQ(rt.getVar("CMSG").str(), "Tabela TVAI, eroare in linia: OP_TVAI_09");
  // Callers that pass what they never should end the run.
  struct Case {
    const char* formula;
    const char* end;
  } cases[] = {
      {"GET_ATVAIR('MX', 'D')", "1: EROARE: parametru sJur in get_aTVAIR() !"},
      {"GET_ATVAIR('MV', '?')", "1: EROARE: parametru TVAISoc in get_aTVAIR() !"},
      {"GET_ATVAIR('MR', 'D')", "1: EROARE: MR/D -absent din tabela aTVAI !"},
      {"GET_LOPTVA('MV', '&', ' ', {}, 'V')", "1: EROARE: parametru TVAISoc in get_lOpTva() !"},
      {"GET_LOPTVA('MV', 'D', 'X', {}, 'V')", "1: EROARE: parametru TVAIPart in get_lOpTva() !"},
      {"VAL_OPTVAI('MV', 'D', ' ', 5, 'V')", "1: EROARE: parametru soptva in val_OpTVAI() !"},
  };
  for (const Case& c : cases) EXPECT_EQ(ends(c.formula), c.end) << c.formula;
  rt.setVar("ATVAI", Value());
  EXPECT_EQ(ends("GET_LOPTVA('MV', 'D', ' ', {}, 'V')"),
            "1: EROARE: tabela aTVAI nu este incarcata !");
}

}  // namespace
}  // namespace qv::business
