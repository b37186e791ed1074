// Test support of the VAT status: a run over the demo database whose
// VAT-status service is a loopback server of the test (the settings file
// "E5P/D394/D394.INI" points at it), and answers in the service's shape.
//
// Layer: parties (test support; header only).
#pragma once

#include <string>
#include <vector>

#include "core/paths.h"
#include "parties/parties_testkit.h"
#include "parties/vatstatus/anaf_service.h"
#include "platform/net/testing/loopback_server.h"
#include "platform/os/textfile.h"

namespace qv::parties::testing {

// One firm of an answer in the service's own shape.
struct ServiceFirm {
  std::string cui, data, name = "ALFA COM SRL", address = "MUN. BUCURESTI, STR. LUNGA NR.10";
  bool vat = true, onReceipt = false, inactive = false;
};

inline std::string serviceFirmJson(const ServiceFirm& f) {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  return "{\"date_generale\":{\"cui\":" + f.cui + ",\"data\":\"" + f.data + "\",\"denumire\":\"" +
         f.name + "\",\"adresa\":\"" + f.address +
         "\",\"nrRegCom\":\"J40/1234/2005\"},\"inregistrare_scop_Tva\":{\"scpTVA\":" + b(f.vat) +
         ",\"perioade_TVA\":[{\"data_inceput_ScpTVA\":\"2006-03-01\",\"data_sfarsit_ScpTVA\":\"\","
         "\"data_anul_imp_ScpTVA\":\"\",\"mesaj_ScpTVA\":\"\"}]},\"inregistrare_RTVAI\":{"
         "\"dataInceputTvaInc\":\"\",\"dataSfarsitTvaInc\":\"\",\"dataActualizareTvaInc\":\"\","
         "\"dataPublicareTvaInc\":\"\",\"tipActTvaInc\":\"\",\"statusTvaIncasare\":" +
         b(f.onReceipt) +
         "},\"stare_inactiv\":{\"dataInactivare\":\"\",\"dataReactivare\":\"\",\"dataPublicare\":"
         "\"\",\"dataRadiere\":\"\",\"statusInactivi\":" +
         b(f.inactive) + "}}";
}

inline std::string serviceAnswer(const std::vector<ServiceFirm>& found,
                                 const std::string& notFound = "") {
  std::string out = "{\"cod\":200,\"message\":\"SUCCESS\",\"found\":[";
  for (std::size_t i = 0; i < found.size(); ++i) out += (i ? "," : "") + serviceFirmJson(found[i]);
  return out + "],\"notFound\":[" + notFound + "]}";
}

// The demo run with the service at server.url("/tva").
class VatService : public Parties {
 protected:
  void SetUp() override {
    Parties::SetUp();
    writeSettings("URL = \"" + server.url("/tva") + "\"\r\nTIMEOUT = 2\r\n");
    rt.setVar("DATACURENTA", Value::date(Date::fromYmd(2024, 1, 15)));
  }
  void writeSettings(const std::string& keys) {
    Env& env = Env::posix();
    ASSERT_TRUE(env.makeDirs(d.path + "/E5P/D394").ok());
    ASSERT_TRUE(writeWholeFile(env, d.path + "/E5P/D394/D394.INI", "[ANAFWS]\r\n" + keys).ok());
  }
  // A fresh state: the settings are read again at the next query.
  vatstatus::AnafRun& freshService() {
    vatstatus::AnafRun& run = vatstatus::anafRun(rt);
    run = vatstatus::AnafRun{};
    return run;
  }
  // A fresh state set up for the test's server, the next query without the
  // first second's wait.
  void usableService() {
    vatstatus::AnafRun& run = freshService();
    run.state = vatstatus::AnafRun::State::Usable;
    run.url = server.url("/tva");
    run.timeoutSeconds = 2;
  }
  std::vector<std::string> bodies() const {
    std::vector<std::string> out;
    for (const auto& r : server.received()) out.push_back(r.body);
    return out;
  }

  net::testing::LoopbackServer server;
};

}  // namespace qv::parties::testing
