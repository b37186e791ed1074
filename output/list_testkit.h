// Test support: a list printed to the screen destination, the list dialog
// answered "ECRAN" through the keyboard, and the text the viewer was given;
// a list printed straight to its file at a fixed hour, and its text.
//
// Layer: output (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "output/listdriver.h"
#include "output/printer.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"

namespace qv::output::testing {

// `job` printed to its file in `dir` as of `day` 09:30 (no dialog); the
// file's text.
inline std::string printJobToFile(const std::string& dir, PrintJob job, Date day) {
  job.flags = "D";
  PrintContext c;
  c.listDir = dir + "/";
  c.clock = [day] { return Clock{day, 9, 30, 0}; };
  Printer p(c);
  EXPECT_TRUE(p.begin(job));
  EXPECT_TRUE(p.report(job, false));
  EXPECT_TRUE(p.end(job));
  std::string text;
  EXPECT_TRUE(readWholeFile(Env::posix(), dir + "/" + job.code + ".LST", &text).ok());
  return text;
}

// The list of `spec` printed to its file in `dir` as of `day` 09:30 (no
// dialog), until `atEnd` when given; the file's text.
inline std::string printToFile(const std::string& dir, JobSpec spec, Date day,
                               std::function<bool()> atEnd = {}) {
  PrintJob job = newPrint(std::move(spec));
  if (atEnd) job.atEnd = std::move(atEnd);
  return printJobToFile(dir, std::move(job), day);
}

class ScreenList {
 public:
  // `dir`: where the list files go (a test's temporary directory).
  explicit ScreenList(const std::string& dir) {
    host.station = "07";
    host.context.listDir = dir + "/";
    host.context.station = "07";
    host.tables = [] {
      DialogTables t;
      PaperType a4;
      a4.code = "A4";
      a4.used = "U1";
      a4.width = 136;
      a4.len = 70;
      t.papers.push_back(a4);
      PrinterType p;
      p.code = "LASER";
      p.used = "U1";
      p.s10cpi = "1B,28,73,31,30,48";
      p.s17cpi = "1B,28,73,31,37,48";
      t.printers.push_back(p);
      return std::optional<DialogTables>(t);
    };
    host.view = [this](const std::string& f, const std::string&, int, int) { viewed = f; };
  }
  // The rows of `job` until atEnd, as the viewer would show them.
  std::string print(ui::Toolkit& tk, term::VirtualBackend& vb, PrintJob job) {
    job.flags = "D";
    vb.push(term::Event{key::CtrlY});
    for (char c : std::string("ECRAN")) vb.push(term::Event{static_cast<unsigned char>(c)});
    vb.push(term::Event{key::Enter});
    viewed.clear();
    EXPECT_TRUE(runList(tk, host, job).printed);
    std::string text;
    EXPECT_TRUE(readWholeFile(Env::posix(), viewed, &text).ok()) << viewed;
    return text;
  }

  OutputHost host;
  std::string viewed;
};

}  // namespace qv::output::testing
