// Parameter sections: the installation's settings, read as name = value pairs
// from a text divided into "[SECTION]" blocks.
//
// Layer: core. The text is the sub-memo S_PARAM of the state table's memo
// DESCR, or a .INI file. Callers seed a pairs list with their defaults; the
// reader replaces the values of names it finds and appends the others.
//
// Guarantees:
//  1. Only the first "[SECTION]" header of a text is read; the section ends
//     at the next line that begins with "[".
//  2. A comment starts at the first "//" outside a quoted text, so a quoted
//     web address keeps its "//".
//  3. A value text that is not a valid expression reads as "".
//  4. Values of the state table are evaluated as formulas; values read from
//     files (.INI in a shared directory) are taken as literals only (texts,
//     numbers, logicals, dates, lists of those) and never run as code.
//  5. When the state table cannot be read, XPARAM_SCT leaves the defaults,
//     XPARAM_GDANU answers its own default, XPARAM_V ends the run (level 1).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/env.h"
#include "platform/value/value.h"

namespace qv {

class Runtime;

struct ParamPair {
  std::string name;
  Value value;
};
using ParamPairs = std::vector<ParamPair>;

// Turns a value text into a value; nullopt when it is no valid expression.
using ParamValueReader = std::function<std::optional<Value>(std::string_view text)>;

// Literals only: "text", 'text', [text], numbers, .T./.F./.Y./.N., NIL,
// CTOD("...")/STOD("...") of a literal text, {lists} of literals.
std::optional<Value> paramLiteral(std::string_view text);
// Compiles the text as a stored formula and runs it.
ParamValueReader formulaParamReader(Runtime& rt);

// The part of a line before its comment (first "//" outside quotes).
std::string paramCutComment(std::string_view line);

// XPARAM_SSCT: reads section `section` (nullptr: the whole text) of `text`.
void xparam_Ssct(std::string_view text, const std::string* section, ParamPairs& pairs,
                 const ParamValueReader& reader);

// ---- getters over a pairs list --------------------------------------------
// XPARAM_GV: exact, case-sensitive name.
bool xparam_Gv(const ParamPairs& pairs, std::string_view name, Value* value);
// The pairs whose names begin with prefix.
ParamPairs paramsWithPrefix(const ParamPairs& pairs, std::string_view prefix);
// The first pair named prefix + "_" + suffix..., else prefix..., else dflt.
Value paramFirstOf(const ParamPairs& pairs, std::string_view prefix, std::string_view suffix,
                   const Value& dflt);

// ---- the state table's parameter text ---------------------------------------
struct ParamContext {
  // The whole memo DESCR of the state record; nullopt when the state table
  // cannot be opened or read.
  std::function<std::optional<std::string>()> stateMemo;
  // How values of the state table are evaluated (literals when unset).
  ParamValueReader reader;
};
// The run's context (an extension of rt): every reader of S_PARAM below
// reads through the context of the run it is given.
void setParamContext(Runtime& rt, ParamContext ctx);
const ParamContext& paramContext(Runtime& rt);

// XPARAM_SGM: a sub-memo of DESCR; nullopt when the state table cannot be read.
std::optional<std::string> xparam_Sgm(Runtime& rt, std::string_view subMemo);
// XPARAM_SCT: false when the state table could not be read (defaults stay).
bool xparam_Sct(Runtime& rt, std::string_view subMemo, const std::string& section,
                ParamPairs& pairs);
// XPARAM_ISCT: from a text file (".INI" added when there is no extension);
// false when the file does not exist. Values are literals only.
bool xparam_Isct(Env& env, std::string_view subMemo, const std::string& section, ParamPairs& pairs,
                 const std::string& file);
// XPARAM_GDANU: a yes/no setting of S_PARAM; dflt "DA"/"NU" (any case),
// anything else means "DA". An unreadable state table gives the default.
bool xparam_Gdanu(Runtime& rt, const std::string& section, std::string_view name,
                  std::string_view dflt = "");
// XPARAM_V: a setting of S_PARAM; an unreadable state table ends the run
// (level 1, "parametru " + section + "/" + name).
Value xparam_V(Runtime& rt, const std::string& section, std::string_view name, const Value& dflt);
// XPARAM_LIST: the pairs of a section of S_PARAM whose names begin with prefix.
ParamPairs xparam_List(Runtime& rt, const std::string& section, std::string_view prefix);
// XPARAM_EV: paramFirstOf over a section of S_PARAM.
Value xparam_Ev(Runtime& rt, const std::string& section, std::string_view prefix,
                std::string_view suffix, const Value& dflt);

inline constexpr std::string_view kParamSubMemo = "S_PARAM";

}  // namespace qv
