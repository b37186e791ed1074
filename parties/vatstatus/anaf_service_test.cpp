// The VAT-status service against a loopback server of the test: the request
// as the server receives it, the cache and its hour, the spacing of queries,
// answers matched to what was asked, every kind of failure and the switch-off
// after the third; the answer's text and its repaired letters.
#include "parties/vatstatus/anaf_service.h"

#include <unistd.h>

#include <chrono>

#include "parties/vatstatus/anaf_answer.h"
#include "parties/vatstatus/anaf_text.h"
#include "parties/vatstatus/vatstatus_testkit.h"

namespace qv::parties {
namespace {

using namespace vatstatus;
using testing::serviceAnswer;
using testing::ServiceFirm;
using testing::VatService;

// Two clocks are at work here: the cache's age follows run.now, which the test moves by hand,
// while the spacing of queries follows the steady clock, so the second query really waits.
TEST_F(VatService, QueriesAreSpacedCachedForAnHourAndMatchedToTheirRequest) {
  auto& run = anafRun(rt);
  std::int64_t clock = 1'705'312'800;  // 2024-01-15 10:00 UTC
  // The lambda holds a reference, so each later change of clock is at once the service's time;
  // clock must outlive the queries made here.
  run.now = [&] { return clock; };
  server.set("/tva", serviceAnswer({{.cui = "18547290", .data = "2024-01-15"}}));
  ASSERT_TRUE(eval("GET_CIFANAFWS('RO18547290', STOD('20240115'), @A, @M)").logical())
      << eval("M").str();
  EXPECT_EQ(eval("HGET(A, 'denumire')").str(), "ALFA COM SRL");
  EXPECT_EQ(eval("HGET(A, 'data_inceput_ScpTVA')").str(), "2006-03-01");
  EXPECT_TRUE(eval("HGET(A, 'scpTVA')").logical());
  // The body is compared byte for byte: the "RO" prefix is gone and the code is a JSON number, not
  // a string.
  ASSERT_EQ(bodies(),
            std::vector<std::string>{"[\r\n{\"cui\":18547290,\"data\":\"2024-01-15\"}\r\n]"});
  auto first = server.received()[0];
  EXPECT_EQ(first.method, "POST");
  EXPECT_NE(first.headers.find("Content-Type: application/json"), std::string::npos);

  // Another date is another query, a second later at the earliest.
  server.set("/tva", serviceAnswer({{.cui = "18547290", .data = "2024-01-16"}}));
  ASSERT_TRUE(eval("GET_CIFANAFWS('RO18547290', STOD('20240116'), @A, @M)").logical());
  EXPECT_EQ(eval("HGET(A, 'data')").str(), "2024-01-16");
  ASSERT_EQ(server.received().size(), 2u);
  // The server's own arrival times are compared, with 10 ms of slack on the one-second spacing.
  EXPECT_GE(server.received()[1].at - server.received()[0].at, std::chrono::milliseconds(990));

  // The first date again within the hour: the cache, nothing sent.
  clock += 3599;
  // The code now has a trailing blank and still hits the cache, because entries are held under the
  // trimmed code. The clock is 3599 s past the first answer, one second short of stale.
  ASSERT_TRUE(eval("GET_CIFANAFWS('RO18547290 ', STOD('20240115'), @A, @M)").logical());
  // The date is part of the cache's key: the answer for the 15th comes back although the one for
  // the 16th is newer.
  EXPECT_EQ(eval("HGET(A, 'data')").str(), "2024-01-15");
  EXPECT_EQ(server.received().size(), 2u);

  // Yesterday's answer at the same hour of the day is stale (absolute time).
  clock += 86400 - 3599;
  // The clock now stands exactly one day after the first answer (3599 + 82801 = 86400 s). The
  // changed name tells a new answer from the cached one.
  server.set("/tva", serviceAnswer({{.cui = "18547290", .data = "2024-01-15", .name = "NOU"}}));
  ASSERT_TRUE(eval("GET_CIFANAFWS('RO18547290', STOD('20240115'), @A, @M)").logical());
  EXPECT_EQ(eval("HGET(A, 'denumire')").str(), "NOU");
  EXPECT_EQ(server.received().size(), 3u);

  // Three other answers push it out of the cache.
  for (const char* cui : {"12345674", "23456783", "34567892"}) {
    server.set("/tva", serviceAnswer({{.cui = cui, .data = "2024-01-15"}}));
    rt.setVar("C", Value::chr(cui));
    ASSERT_TRUE(eval("GET_CIFANAFWS(C, STOD('20240115'), @A, @M)").logical());
  }
  EXPECT_EQ(server.received().size(), 6u);
  server.set("/tva", serviceAnswer({{.cui = "18547290", .data = "2024-01-15"}}));
  // The clock has not moved since this code was last fetched, so its answer would still be fresh;
  // the seventh request can only come from the limit of 3 entries.
  ASSERT_TRUE(eval("GET_CIFANAFWS('RO18547290', STOD('20240115'), @A, @M)").logical());
  EXPECT_EQ(server.received().size(), 7u);

  // An answer for a code or a date that was not asked is ignored.
  server.set("/tva", serviceAnswer({{.cui = "45678918", .data = "2024-01-20"},
                                    {.cui = "56789121", .data = "2024-01-19"}}));
  // Each entry matches in one key only: the first has the date asked but another code, the second
  // the code but the day before. The query still succeeds, with a NIL answer.
  EXPECT_TRUE(eval("GET_CIFANAFWS('56789121', STOD('20240120'), @A, @M)").logical());
  EXPECT_TRUE(eval("A").isNil());
}

// The same firm is asked about twice, first with the service not knowing it and then with an
// answer, to show which statuses stand and which are replaced.
TEST_F(VatService, AFirmsStatusComesFromTheServiceOnlyWhenItAnswersForIt) {
  const char* call = "GET_ANAFWSSTATUS('F0001', STOD('20240115'), @A, @P, @I, @M, @S)";
  server.set("/tva", serviceAnswer({}, "18547290"));  // notFound
  ASSERT_TRUE(eval(call).logical()) << eval("M").str();
  // The defaults: active, a VAT payer (type 1), on receipt by the local register.
  EXPECT_EQ(eval("A + P + I").str(), "DDD");
  // The call returned true, yet this flag is false: success means the service could be asked, not
  // that the statuses are its own.
  EXPECT_FALSE(eval("S").logical());
  EXPECT_EQ(eval("M").str(), "CIF RO18547290 negasit pe ANAF/structura eronata !");
  usableService();
  server.set("/tva", serviceAnswer({{.cui = "18547290", .data = "2024-01-15", .inactive = true}}));
  ASSERT_TRUE(eval(call).logical());
  // Inactive turns the first letter to "N", the payer status stays "D", and the service's "not on
  // receipt" overrides the "D" of the local register.
  EXPECT_EQ(eval("A + P + I").str(), "NDN");
  EXPECT_TRUE(eval("S").logical());
  EXPECT_EQ(eval("M").str(), "");
  // The partner code does not begin with "F", so it is refused before any classification or query.
  EXPECT_FALSE(eval("GET_ANAFWSSTATUS('P00001', DATE(), @A, @P, @I, @M, @S)").logical());
  EXPECT_EQ(eval("M").str(), "P00001 nu este de tip firma !");
  EXPECT_FALSE(eval("GET_ANAFWSSTATUS('', DATE(), @A, @P, @I, @M, @S)").logical());
  EXPECT_EQ(eval("M").str(), "Functia get_ANAFWSStatus() argument eronat");
}

TEST_F(VatService, ABatchHandsEachRequestItsAnswerAndKeepsTheAnswerFileWhenAsked) {
  // The reply spells its keys in another letter case and has no "adresa"; the lookups below use
  // the usual names and must still work.
  server.set("/tva",
             "{\"message\":\"succes\",\"found\":[{\"CUI\":12345674,\"DATA\":\"2024-01-15\","
             "\"Denumire\":\"BETA\",\"scptva\":false,\"statusTvaIncasare\":true,"
             "\"statusInactivi\":false}]}");
  eval("L := {{'12345674', STOD('20240115')}, {'RO18547290', STOD('20240115')}}");
  // .F. as the second argument asks to keep the answer file. The list goes by reference, since the
  // answers are written into its third slots.
  ASSERT_TRUE(eval("GET_ANAFWS(@L, .F., , @M)").logical()) << eval("M").str();
  EXPECT_EQ(eval("HGET(L[1][3], 'denumire')").str(), "BETA");
  EXPECT_EQ(eval("HGET(L[1][3], 'adresa')").str(), "");  // a missing text is ""
  // The reply says nothing of the second code, so its slot is NIL while the batch as a whole
  // succeeds.
  EXPECT_TRUE(eval("L[2][3]").isNil());
  EXPECT_EQ(bodies().back(),
            "[\r\n{\"cui\":12345674,\"data\":\"2024-01-15\"},\r\n"
            "{\"cui\":18547290,\"data\":\"2024-01-15\"}\r\n]");
  std::vector<std::string> files;
  ASSERT_TRUE(Env::posix().listDir(d.path + "/TMP", &files).ok());
  int answers = 0, requests = 0;
  for (const auto& f : files) {
    // rfind with position 0 matches only at the start of the name, so this is a prefix test whose
    // true counts as 1.
    answers += f.rfind("O_ANAFWS_", 0) == 0;
    requests += f.rfind("I_ANAFWS_", 0) == 0;
  }
  // Only the answer file is kept on demand; the request file goes in either case.
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(requests, 0);
  // These are refused before anything is sent: an empty list, an empty date, a wrong check digit
  // (18547291 for 18547290), an empty code and a code above 2147483647.
  struct Case {
    const char* formula;
    const char* message;
  } wrong[] = {
      {"GET_ANAFWS({}, , , @M)", "Functia get_ANAFWS() argument eronat"},
      {"GET_ANAFWS({{'18547290', CTOD('')}}, , , @M)", "Functia get_ANAFWS() argument eronat"},
      {"GET_ANAFWS({{'18547291', DATE()}}, , , @M)",
       "Functia get_ANAFWS() exista CIF-uri incorecte"},
      {"GET_CIFANAFWS('', DATE(), @A, @M)", "Functia get_CIFANAFWS() argument eronat"},
      {"GET_CIFANAFWS('9999999999', DATE(), @A, @M)", "CIF 9999999999 incorect!"},
  };
  for (const Case& c : wrong) {
    EXPECT_FALSE(eval(c.formula).logical()) << c.formula;
    EXPECT_EQ(eval("M").str(), c.message) << c.formula;
  }
}

TEST_F(VatService, EveryFailureHasItsMessageAndTheThirdSwitchesTheServiceOff) {
  using Reply = net::testing::LoopbackServer::Reply;
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(net::testing::closedPort()) + "/tva";
  // A missing, late or cut-off reply, or a status other than 200 (204 included), gives
  // kQueryFailed; a 200 whose body cannot be used gives kBadAnswer. The "cut off" reply promises
  // 500 bytes and delivers 10.
  struct Case {
    const char* what;
    Reply reply;
    const char* message;
  } cases[] = {
      {"500", {.status = 500, .body = "eroare"}, kQueryFailed},
      {"404", {.status = 404, .body = "not found"}, kQueryFailed},
      {"204", {.status = 204}, kQueryFailed},
      {"html", {.body = "<html><body>Service Unavailable</body></html>"}, kBadAnswer},
      {"truncated", {.body = "{\"message\":\"SUCCESS\",\"found\":[{\"date_gen"}, kBadAnswer},
      {"EROARE", {.body = "{\"message\":\"EROARE\",\"found\":[]}"}, kBadAnswer},
      {"no found", {.body = "{\"message\":\"SUCCESS\",\"notFound\":[18547290]}"}, kBadAnswer},
      {"not an object", {.body = "{\"message\":\"SUCCESS\",\"found\":[18547290]}"}, kBadAnswer},
      {"late", {.body = serviceAnswer({}), .delayMs = 4000}, kQueryFailed},
      {"cut off",
       {.raw = "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"message\""},
       kQueryFailed},
  };
  for (const Case& c : cases) {
    usableService();
    server.set("/tva", c.reply);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(eval("GET_CIFANAFWS('18547290', STOD('20240115'), @A, @M)").logical()) << c.what;
    EXPECT_EQ(eval("M").str(), c.message) << c.what;
    // The "late" reply takes 4000 ms, so ending within 3500 ms shows that the query stopped at its
    // own timeout instead of waiting for the server.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(3500)) << c.what;
    // The count is 1 in each round, not growing, because usableService() starts every case afresh;
    // otherwise the third case would switch the service off for the rest.
    EXPECT_EQ(anafRun(rt).failures, 1) << c.what;
  }
  // The fourth call after three failures sends nothing.
  freshService();
  writeSettings("URL = \"" + closed + "\"\r\n");
  for (int i = 0; i < 3; ++i) {
    // Puts the last query back to the start of the steady clock, so the loop need not sit out the
    // one-second spacing.
    anafRun(rt).lastQueryMs = 0;
    EXPECT_FALSE(eval("GET_CIFANAFWS('18547290', STOD('20240115'), @A, @M)").logical());
    // The third call still reports its own failure: it is the one that brings the count to 3, and
    // the switch-off shows from the next call on.
    EXPECT_EQ(eval("M").str(), kQueryFailed);
  }
  server.clearRequests();
  EXPECT_FALSE(eval("GET_CIFANAFWS('18547290', STOD('20240115'), @A, @M)").logical());
  // The address would still refuse a connection, so kServiceOff in place of kQueryFailed shows
  // that none was tried.
  EXPECT_EQ(eval("M").str(), kServiceOff);
  EXPECT_TRUE(server.received().empty());
}

TEST_F(VatService, OnlyHttpsOrTheLoopbackIsTrusted) {
  for (const char* url : {"http://192.0.2.1/tva", "ftp://127.0.0.1/tva", "file:///etc/passwd",
                          "http://127.0.0.1.example.com/tva"}) {
    freshService();
    writeSettings(std::string("URL = \"") + url + "\"\r\nPHANTOM_SCRIPT = \"x.js\"\r\n");
    EXPECT_FALSE(eval("GET_CIFANAFWS('18547290', STOD('20240115'), @A, @M)").logical()) << url;
    EXPECT_EQ(eval("M").str(), kServiceOff) << url;
    // One refused address is enough for Off; it does not take three failures.
    EXPECT_EQ(anafRun(rt).state, AnafRun::State::Off);
  }
  EXPECT_TRUE(server.received().empty());
}

// The declarations' directory is used as it is: letters of its path that
// look like the settings name's placeholders ("aa", "ll", "ss") stay.
TEST_F(VatService, TheSettingsAreReadWhateverLettersTheDirectoryHolds) {
  Env& env = Env::posix();
  const std::string dir = d.path + "/class_aall/";
  ASSERT_TRUE(env.makeDirs(dir + "D394").ok());
  ASSERT_TRUE(writeWholeFile(env, dir + "D394/D394.INI",
                             "[ANAFWS]\r\nURL = \"" + server.url("/tva") + "\"\r\n")
                  .ok());
  auto& reg = coreState(rt).registry;
  // Slots count from 1 and the registry from 0, hence the - 1.
  reg[static_cast<std::size_t>(slotOf(rt, "e5p") - 1)].dir = dir;
  // Settings are read on the first query of a run, so the state must be fresh after the directory
  // has changed.
  freshService();
  server.set("/tva", serviceAnswer({{.cui = "18547290", .data = "2024-01-15"}}));
  EXPECT_TRUE(eval("GET_CIFANAFWS('18547290', STOD('20240115'), @A, @M)").logical())
      << eval("M").str();
  // The default address is not the test server, so a request arriving here proves that the
  // settings file was found and read.
  EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(VatService, RequestAndAnswerFilesAreNeverWrittenThroughALink) {
  Env& env = Env::posix();
  const std::string target = d.path + "/victim.txt";
  ASSERT_TRUE(writeWholeFile(env, target, "keep").ok());
  std::int64_t clock = 1'705'312'800;
  anafRun(rt).now = [&] { return clock; };
  // File names depend on the time in seconds; with the clock standing still, the test knows them
  // beforehand and can put links in their place.
  QueryFiles files = queryFiles(rt, clock);
  for (const std::string& f : {files.request, files.answer})
    ASSERT_EQ(::symlink(target.c_str(), f.c_str()), 0) << f;
  server.set("/tva", serviceAnswer({{.cui = "18547290", .data = "2024-01-15"}}));
  ASSERT_TRUE(eval("GET_CIFANAFWS('18547290', STOD('20240115'), @A, @M)").logical())
      << eval("M").str();
  EXPECT_EQ(eval("HGET(A, 'cui')").num(), 18547290);
  std::string kept;
  ASSERT_TRUE(readWholeFile(env, target, &kept).ok());
  EXPECT_EQ(kept, "keep");
  // The links' target still exists, so a link left behind would count as existing too: both names
  // must really be gone.
  for (const std::string& f : {files.request, files.answer}) EXPECT_FALSE(env.exists(f)) << f;
}

TEST(AnafAnswer, TextWrapsLongNamesAndRepairsDoublyEncodedLetters) {
  // "S" with cedilla as UTF-8 read through code page 1252, encoded again.
  const std::string sCedilla = "\xC3\x85\xC5\xBE";
  // 69 characters, one more than a display line holds, so exactly the "Z" must move to the second
  // line.
  const std::string name69 = std::string(68, 'N') + "Z";
  std::string json =
      "{\"message\":\"SUCCESS\",\"found\":[{\"cui\":18547290,\"data\":\"2024-01-15\","
      "\"denumire\":\"" +
      name69 + "\",\"adresa\":\"" + sCedilla +
      "TEFAN CEL MARE\",\"scpTVA\":true,\"statusTvaIncasare\":false,"
      "\"statusInactivi\":false}]}";
  // The repair works on the raw text before decoding. The four bytes are U+00C5 and U+017E, which
  // code page 1252 writes as C5 9E, the UTF-8 form of S with cedilla.
  DecodedAnswer d = decodeAnswer(repairDoubleEncoded(json));
  ASSERT_EQ(d.shape, AnswerShape::Ok);
  ASSERT_EQ(d.found.size(), 1u);
  std::string message;
  std::string text = anafText(d.found[0], &message);
  EXPECT_EQ(message, "");
  // The nine blanks are the width of "Denumire:", so the second line starts under the first.
  EXPECT_NE(text.find("Denumire:" + std::string(68, 'N') + "\r\n" + std::string(9, ' ') + "Z\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Adresa  :STEFAN CEL MARE\r\n"), std::string::npos);
  // 30 is the length of both lines: 11 bytes for the title and 19 for the code, line ends
  // included.
  EXPECT_EQ(text.substr(0, 30), "Date ANAF\r\nCIF     :18547290\r\n");
  EXPECT_NE(text.find("PLATITOR TVA    :DA\r\n"), std::string::npos);
  EXPECT_NE(text.find("INACTIV         :NU\r\n"), std::string::npos);

  // A missing logical leaves the answer incomplete.
  d = decodeAnswer("{\"message\":\"SUCCESS\",\"found\":[{\"cui\":1,\"data\":\"2024-01-15\"}]}");
  // Decoding still yields the object; the missing logicals are noticed only when the text is made.
  ASSERT_EQ(d.found.size(), 1u);
  EXPECT_EQ(anafText(d.found[0], &message), "");
  EXPECT_EQ(message, "Raspuns ANAFWS structura incorecta");
  // A UTF-8 letter the host page has goes to it; the comma-below forms as cedilla.
  d = decodeAnswer(
      "{\"message\":\"SUCCESS\",\"found\":[{\"cui\":1,\"denumire\":\"\xC8\x98\x41\xC3\x8E\"}]}");
  // The literal is split because a hex escape takes every hex digit that follows: "\xB8A" would be
  // read as one character.
  EXPECT_EQ(answerKey(d.found[0], "denumire").str(),
            "\xB8"
            "A\xD7");
}

}  // namespace
}  // namespace qv::parties
