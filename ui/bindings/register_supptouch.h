// The supplementary fields and the touch windows as formulas and scripts
// call them.
//
// Layer: ui. registerSuppTouchFunctions() adds the descriptor list of the
// current table H_CSUPL, its values H_CSVREAD H_CSVWRITE H_CSINDEX, the form
// items H_CSGETA H_CSSAYA CS_COMPRESS and the browse columns H_CSFCOL
// H_CSHCOL H_CSDCOL; the touch objects HT_READTOUCHWDESCR HT_GETOBJBYNAME,
// the window H_NEWTOUCHW with its loop RUNTOUCHW and H_REPAINTOBJECTS
// (through registerTouchWindowFunctions(), register_touchwindows.cpp).
// (HT_VALSNR is registered with the form functions.) Called from
// registerUiFunctions(); the form fields are built through H_NEWGET, so
// registerFormFunctions() must be in the same registry for H_CSGETA.
//
// Descriptors are arrays of their eleven slots; browse columns are the
// arrays of H_NEWFCOLUMN; touch objects are objects of numbered slots (see
// register_supptouch.cpp) handed to the description table's formulas as
// othis, with the window as wthis.
//
// For the record forms of master tables: supplementaryFields (the
// descriptors H_CSUPL gives) and dictionaryHas (the check of a dictionary
// field's value).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/registry.h"
#include "ui/form/suppfields.h"

namespace qv::ui {

void registerSuppTouchFunctions(Registry& reg);
void registerTouchWindowFunctions(Registry& reg);  // called by the one above

// The descriptors of `t`'s supplementary fields, each with the dictionary
// rubric named after it; nullopt when the table has no NB_UPD.
std::optional<std::vector<CsField>> supplementaryFields(Runtime& rt, table::Table& t,
                                                        int formWidth);
// A value of a dictionary field is a term of its rubric: VF_DICT when it is
// registered, else a scan of the rubric for a term beginning with it.
bool dictionaryHas(Runtime& rt, const std::string& rubric, const Value& v);

}  // namespace qv::ui
