// Output devices of the print engine: a list file, the null device, and a
// system printer fed through the print command (`lp`), plus the device-name
// template of the catalogue's printer path.
//
// Layer: output, over platform/os (the Env each sink is opened through). A
// printer is always started from an argument vector, each value one whole
// argument: no text of a list (code, title, file name) ever reaches a shell.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/env.h"
#include "platform/value/date.h"

namespace qv::output {

class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool write(std::string_view bytes) = 0;
  virtual bool close() = 0;  // false when the output could not be completed
};

// A file, created anew or opened for appending.
std::unique_ptr<Sink> openFileSink(Env& env, const std::string& path, bool append,
                                   std::string* error);
// "NUL": takes everything.
std::unique_ptr<Sink> openNullSink();
// The argument vector that prints on a system printer ("" = the default):
// {"lp", "-s", "-d", printer, "-t", title}.
std::vector<std::string> printCommand(const std::string& printer, const std::string& title);
// Starts the command with a pipe on its standard input.
std::unique_ptr<Sink> openProgramSink(Env& env, const std::vector<std::string>& argv,
                                      std::string* error);

// Names of the printer device.
//   "PRN", "LPT1"...: the workstation's default system printer;
//   "|" + name: the system printer of that name (empty: the default);
//   anything else: a file in the spool directory.
bool isSystemPrinterDevice(std::string_view device);
std::string systemPrinterOf(std::string_view device);  // "" = default

// The routing prefix an initialisation sequence may start with (bytes):
// escape + "DOS" / "WIN" / "WIS", then escape + "p" + a system printer name
// up to a zero byte, or escape + "d". On this system it chooses the system
// printer a job goes to and is never sent to the printer itself.
struct Routing {
  bool routed = false;
  std::string printer;  // "" = the default system printer
  std::string rest;     // the sequence after the prefix
};
Routing splitRouting(std::string_view initBytes);

// The device-name template: in the file name of `path`, the last run of
// "c" letters becomes the trimmed list code (its last characters when it is
// longer than the run), then "tttttt" hhmmss, "tttt" mmss, "tt" ss,
// "aaaa" the year, "aa" its last two digits, "ll" the month, "zz" the day,
// "ss" the workstation, "x" the application code, in that order.
struct TemplateParams {
  std::string code;
  Date date;
  int hour = 0, minute = 0, second = 0;
  std::string station;  // two characters
  std::string appCode;  // one character
};
std::string expandDeviceTemplate(const std::string& path, const TemplateParams& p);
// The device path of the catalogue's printer row: its directory (as written,
// or ending with the separator) and its file name. A name that is empty or a
// device ("PRN", "LPT1"...) gives way to a directory whose last part names a
// file (the template written in the path); "|" names and names already under
// the directory stay; otherwise the name goes into the directory.
std::string printerRowPath(const std::string& dir, const std::string& file);
// ".LST" becomes ".~~~" (the temporary name of a printer file).
std::string temporaryDeviceName(const std::string& name);

}  // namespace qv::output
