// The message line: help, warning and error messages with their tones and
// waits, the refused-key flash, and batch mode.
//
// Layer: ui. Row MaxRow is the message line. In batch mode warnings and
// errors are collected, not shown (each begins "*** " severe or "*   "), and
// no call waits for a key: a wait returns at once and its text joins the list.
#include <algorithm>

#include "platform/term/keys.h"
#include "platform/term/message_log.h"
#include "platform/value/text.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {
// Shows help, warning and error texts in the bottom row, sounds their tones and keeps the batch
// list. The three mes calls pass a level (0 help, 1 warning, 2 error) to showMessage, which picks
// colour and tone and decides whether to show, collect or end the run. It puts cursor, colour and
// device back afterwards, but the row only after a wait. setBat, mesBat and errBat work on the
// same list that showMessage fills.
void Toolkit::writeCentred(int row, std::string_view s, int slot) {
  term::Attr a = attrOf(slot);
  term_.cells().fill(row, 0, row, maxCol(), term::Cell{' ', a});
  // The cap is one less than the row width, so 100 characters on 80 columns give (80 - 79) / 2 = 0
  // and start in column 0.
  int w = std::min(static_cast<int>(s.size()), maxCol());
  term_.sayAttr(row, (maxCol() + 1 - w) / 2, s, a);
}

std::string Toolkit::mesErr(std::string_view t, std::optional<double> wait) {
  return showMessage(2, t, wait);
}
std::string Toolkit::mesWar(std::string_view t, std::optional<double> wait) {
  return showMessage(1, t, wait);
}
std::string Toolkit::mesHlp(std::string_view t, std::optional<double> wait) {
  return showMessage(0, t, wait);
}

// Returns the key that ended the wait for codes 1 to 255, and an empty string for other codes.
// Without a wait, or when the text is only collected, it returns " "; a wait met in batch mode
// gives Esc.
std::string Toolkit::showMessage(int level, std::string_view t, std::optional<double> wait) {
  if (batch() && level >= 1 && !batchStop_) {
    std::string s(t);
    batchList_.push_back("*   " + s);
    if (batchCallback_) batchCallback_(s);
    return " ";
  }
  int slot = level == 2 ? kError : level == 1 ? kWarning : kHelp;
  int prevSlot = colourSlot_;
  int shape = term_.shape();
  int r = term_.row(), c = term_.col();
  std::string rowImage = term_.save(maxRow(), 0, maxRow(), maxCol());
  Device dev = setDevice(Device::Screen);

  std::string shown = wait && *wait == 0 ? trimBlanks(t) + " ..." : std::string(t);
  setColor(slot);
  term_.beginUpdate();
  writeCentred(maxRow(), shown, slot);
  term_.endUpdate();
  term::noteMessage(shown);
  // With the stop flag set, the first warning or error ends the run, after it has been drawn and
  // handed to the callback.
  if (batch() && level >= 1 && batchStop_) {
    std::string s(t);
    if (batchCallback_) batchCallback_(s);
    fatal(1, s);
  }
  if (level == 2) beepErr();
  if (level == 1) beepWar();

  std::string result = " ";
  if (wait) {
    if (batch()) {
      // Unattended: no wait; the text is kept with the run's messages.
      batchList_.push_back("*   " + std::string(t));
      result = std::string(1, static_cast<char>(key::Esc));
    } else {
      term_.clearKeys();
      int w = std::min(static_cast<int>(shown.size()), maxCol());
      // The cursor goes just behind the text: 20 characters on 80 columns start at 30, so it
      // stands at 50.
      term_.setPos(maxRow(), std::min((maxCol() + 1 - w) / 2 + w, maxCol()));
      term_.setShape(1);
      // Without the mask a mere mouse move could end the wait.
      int mask = term_.setEventMask(key::MaskNoMove);
      int code = inkey(*wait);
      term_.setEventMask(mask);
      result = code > 0 && code < 256 ? std::string(1, static_cast<char>(code)) : std::string();
    }
  }
  setDevice(dev);
  term_.beginUpdate();
  if (wait) term_.restore(maxRow(), 0, maxRow(), maxCol(), rowImage);
  setColor(prevSlot);
  term_.setShape(shape);
  term_.setPos(r, c);
  term_.endUpdate();
  return result;
}

// ---- Tones ------------------------------------------------------------------------

void Toolkit::tonePause(bool silent, int hz, int ticks) {
  // A silent call still pauses, so that a flashed row stays visible before it is put back.
  if (silent || envOn("BEEP", "OFF"))
    term_.sleep(100);
  else
    term_.tone(hz, ticks);
}

// Attributes sit at the odd places of the image. Only cells coloured like the first one change,
// and the caller must keep a copy to undo the flash.
void Toolkit::flashRow(int slot) {
  std::string image = term_.save(maxRow(), 0, maxRow(), maxCol());
  if (image.size() < 2) return;
  char first = image[1];
  std::string flashed = image;
  char to = static_cast<char>(attrOf(slot));
  for (std::size_t i = 1; i < flashed.size(); i += 2)
    if (flashed[i] == first) flashed[i] = to;
  term_.restore(maxRow(), 0, maxRow(), maxCol(), flashed);
}

void Toolkit::beepKey(bool silent) {
  std::string image = term_.save(maxRow(), 0, maxRow(), maxCol());
  flashRow(kWarning);
  tonePause(silent, 150, 1);
  term_.restore(maxRow(), 0, maxRow(), maxCol(), image);
}

void Toolkit::beepWar(bool silent) {
  std::string image = term_.save(maxRow(), 0, maxRow(), maxCol());
  flashRow(kWarning);
  tonePause(silent, 300, 5);
  term_.restore(maxRow(), 0, maxRow(), maxCol(), image);
}

void Toolkit::beepErr(bool silent) {
  tonePause(silent, 349, 3);
  tonePause(silent, 300, 5);
}

// ---- Batch ------------------------------------------------------------------------

bool Toolkit::batch() const {
  // The outside variable takes precedence over batchLocal_, and where hasVar is given a missing
  // ApelBat counts as off.
  if (hooks_.getVar) {
    if (hooks_.hasVar && !hooks_.hasVar("ApelBat")) return false;
    return hooks_.getVar("ApelBat").logical();
  }
  return batchLocal_;
}

// Returns the mode before the call. A change of on or stop drops the list and the callback, so the
// new callback is stored last; read errBat before switching off.
bool Toolkit::setBat(std::optional<bool> on, std::optional<bool> stop,
                     std::function<void(const std::string&)> callback) {
  bool prev = batch();
  if (on) {
    if (*on != prev) {
      batchList_.clear();
      batchCallback_ = nullptr;
    }
    batchLocal_ = *on;
    if (hooks_.setVar) setVar("ApelBat", Value::logical(*on));
    if (!*on) {
      batchStop_ = false;
      batchCallback_ = nullptr;
      batchList_.clear();
    }
  }
  if (stop && *stop != batchStop_) {
    batchStop_ = *stop;
    batchList_.clear();
    batchCallback_ = nullptr;
  }
  if (callback) batchCallback_ = std::move(callback);
  return prev;
}

const std::vector<std::string>& Toolkit::mesBat(std::string_view t) {
  if (batch()) {
    // The prefix is required because errBat ranks entries by it alone.
    if (t.rfind("*** ", 0) != 0 && t.rfind("*   ", 0) != 0) fatal(1, text::kBadBatch);
    batchList_.emplace_back(t);
  }
  return batchList_;
}

// One severe entry outweighs the rest: "*   a" with "*** b" gives 1, "*   a" alone gives 2, and an
// empty list gives 0.
int Toolkit::errBat() {
  int ret = 0;
  if (!batchList_.empty()) {
    ret = 2;
    for (const auto& m : batchList_)
      if (m.rfind("***", 0) == 0) ret = 1;
  }
  setVar("X_RET", Value::num(ret));
  return ret;
}

}  // namespace qv::ui
