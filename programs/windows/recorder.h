// The screen demo recorder, named qSCRIVA in its messages: a presenter pages
// through captured 80 x 25 screens, copies them through a one-screen
// buffer, edits and annotates them with a text window, and saves them to the
// table `demo` (demo_store.h). The start-up opens it, the shutdown closes
// it, and H_DEMOSCREEN without a mode runs it (offered to formulas and
// scripts by name).
//
// Layer: programs, over the toolkit's terminal and the core's end.
// Guarantees:
//   1. A failure to open, to save or to come back after a save ends the
//      program with exit level 0 and its message, the old `demo` file in
//      place until the new one is complete.
//   2. Leaving the recorder gives back the screen, the colour and the work
//      area it found.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/formula/runtime.h"
#include "programs/windows/demo_store.h"
#include "programs/windows/text_window.h"
#include "ui/toolkit/toolkit.h"

namespace qv::windows {

class Recorder {
 public:
  Recorder(Runtime& rt, ui::Toolkit& tk) : rt_(rt), tk_(tk) {}

  // X_DEMOOPEN: the buffer becomes the image given; false when `demo` or the
  // working copy cannot be opened (a wrong layout ends the program).
  bool open(const Value& image);
  // X_DEMOCLOSE: offers to save unsaved screens, closes both tables.
  void close();
  // The recorder's loop, until Esc.
  void run();
  // SAVE_DEMOSCR.
  void save();

  // What the loop stands on, for the tests.
  std::size_t position() const { return pos_; }
  std::size_t screens() const { return store_ ? store_->size() : 0; }
  bool modified() const { return modified_; }
  const TextWindow& textWindow() const { return text_; }
  bool textShown() const { return textShown_; }

 private:
  void show();
  void act(int code);
  void readTextWindow();
  void help();
  ScreenImage live() const;
  void paste();
  long stamp() const;

  Runtime& rt_;
  ui::Toolkit& tk_;
  std::unique_ptr<DemoStore> store_;
  std::size_t pos_ = 0;
  ScreenImage buffer_;
  TextWindow text_;
  bool textShown_ = false;
  bool modified_ = false;
  std::string pending_;
};

// The demo table's file from the catalogue ("" when it has no `demo`).
std::string demoTablePath(Runtime& rt);

inline constexpr const char* kRecorderNotStarted = "ATENTIE! qSCRIVA nu s-a initializat !";
inline constexpr const char* kDemoBadLayout =
    "ATENTIE! Structura fisierului demo este necorespunzatoare !";
inline constexpr const char* kDemoNotSaved =
    "ATENTIE! Nu se pot salva modificarile din fisierul demo!";
inline constexpr const char* kDemoNotRestored =
    "ATENTIE! Nu se poate restaura starea programului dinaintea salvarii !";
inline constexpr const char* kDemoEmpty =
    "Fisierul demo este gol sau toate ecranele s\x8C"
    "nt sterse !";

}  // namespace qv::windows
