// Demo database: a complete data directory for a first run, and the fixture
// every test that needs real tables starts from.
//
// Layer: core, over platform/table. buildDemoDatabase lays out the catalogue
// FILES.DBF listing every entry of the schema, creates every table empty with
// its indexes, and fills the rows a run needs: the applications with their
// colour sets, the palettes, one company, the state with its working month
// and parameter text, the accounting periods around it, a few dictionary
// terms and a start and an end command. No password is set, so a run opens
// at once. An existing catalogue in the directory is never overwritten.
#pragma once

#include <string>

#include "platform/os/env.h"
#include "platform/value/date.h"

namespace qv::schema {

struct DemoOptions {
  // Working month: its first day is stored. The empty date takes the
  // current month of the Env's clock.
  Date month;
  // Database version text of the applications (apl V).
  std::string version;  // "" = kDatabaseVersion
  // The sample receipts: false puts them in the working month (two open,
  // one validated), the fixture the tests start from; true in the month
  // before it, validated and posted there, so a new user's working month
  // starts empty (qvdemodb --luna-goala, `make demo`).
  bool samplesMonthBefore = false;
};

// Builds the data directory `dir`. A missing directory is built under a
// temporary name and appears only when complete; an existing one is filled
// in place. Exists when the directory already holds a catalogue; nothing is
// then changed.
Status buildDemoDatabase(const std::string& dir, const DemoOptions& options = {});
Status buildDemoDatabase(Env& env, const std::string& dir, const DemoOptions& options = {});

// The colour sets written by the builder: {applications COLOR, ...}.
inline constexpr const char* kDemoColourSet = "CULORI";
inline constexpr const char* kDemoOperatorColourSet = "CULORIO";

}  // namespace qv::schema
