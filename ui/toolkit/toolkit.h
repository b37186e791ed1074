// The text-mode toolkit's run-time state and operations.
//
// Layer: ui, over platform/term. One Toolkit per run (attached to the
// formula Runtime as an extension). It owns the window stack, the palettes,
// the active and current windows, the global hot keys, the mouse cache and
// the batch state, and draws through the terminal driver. The window kinds
// keep the run's state that is not a window's own in its store (ext<T>(),
// like the runtime's extensions), so two toolkits share none of it.
// Guarantees:
//   1. Exactly one window is active at a time; misuse of the life cycle ends
//      the program through the core's fatal hook with exit level 2.
//   2. Windows begun with begWindow are ended in reverse order; WindowScope
//      keeps the pairs even when an operation unwinds.
//   3. Every key wait calls the idle hook with "<" before and ">" after it.
//   4. In batch mode nothing waits for a key: every wait returns at once
//      with Esc or the default answer, and the text joins the batch list.
//
// Contents
//   palettes           loadColors setPalette paletteNumber setColor scrIsUnicode
//   life cycle         newWindow createWindow actWindow runWindow deactWindow
//                      destroyWindow popupWindow execWindow begWindow endWindow
//                      multiWindow inMultiWindow, WindowScope, drawnWindows
//   screen size        followResize setAfterResize LineKeeper redrawWindows resizes
//   geometry           row col setPos maxRow maxCol screenRow screenCol wTop wBottom
//                      wLeft wRight screenOut setCursor moveWindow boxSD newScreen
//   keys               inkey xInkey hbInkey inkeyNm mLeftDown watchKey newKey
//                      setExitKey setFuncKey isExitKey isFuncKey setGlobalKey
//                      isGlobalKey switchGlobalKeys fx hlpExitKeys hlpFuncKeys
//   mouse              mPresent mStart mZone mSetActive mOverW mmWin mExit
//                      bld24MZones row24MZones pMessMZone
//   messages           mesErr mesWar mesHlp mesQry beepKey beepWar beepErr
//   batch              setBat getBat mesBat errBat
//   message windows    newMessage messages pMessages utVerVorlaxe
//   run state          ext findExt runtime bindRuntime, lastHelpPage, toolkitInUse
//                      ToolkitInUse
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/extensions.h"
#include "platform/os/env.h"
#include "platform/term/terminal.h"
#include "ui/toolkit/hooks.h"
#include "ui/toolkit/palette.h"
#include "ui/toolkit/window.h"

namespace qv {
class Runtime;
}

namespace qv::ui {

// A pull-down asked for by the toolkit itself (the "Fx" list, the help menu,
// the query's letter list). Part of the menu kinds supplies the real one;
// a plain list is built in.
struct PullDownItem {
  std::string text;
  int shortcut = 0;
};
struct PullDownSpec {
  std::string flags, title, palette;
  std::vector<PullDownItem> items;
  int start = 1;
  std::optional<int> top, left;
  bool passFuncKeys = false;  // function keys of the window are not run
};
using PullDownFn = std::function<int(Toolkit&, const PullDownSpec&)>;  // 0 = abandoned

class Toolkit {
 public:
  explicit Toolkit(term::Terminal& t, CoreHooks hooks = {});
  ~Toolkit();
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;
  term::Terminal& term() { return term_; }
  CoreHooks& hooks() { return hooks_; }
  int maxRow() const { return term_.maxRow(); }
  int maxCol() const { return term_.maxCol(); }
  [[noreturn]] void fatal(int level, const std::string& text);
  // The operating system as the run sees it (attachUi hands in the run's
  // Env): the files, directories and programs windows reach go through it.
  Env& env() { return *env_; }
  void setEnv(Env& env) { env_ = &env; }

  // ---- Run state --------------------------------------------------------
  // The state of a window kind or tool kept for this toolkit's run: created
  // on first use, dying with the toolkit.
  template <class T>
  T& ext() {
    return ext_.ext<T>();
  }
  template <class T>
  T* findExt() const {
    return ext_.findExt<T>();
  }
  // The runtime the toolkit is attached to (attachUi binds it); null for a
  // toolkit of its own (the tests of the toolkit alone).
  Runtime* runtime() const { return runtime_; }
  void bindRuntime(Runtime* rt) { runtime_ = rt; }

  // ---- Memory variables (through the hooks, or a map of our own) ------
  bool hasVar(std::string_view name) const;
  Value getVar(std::string_view name) const;
  void setVar(std::string_view name, const Value& v);

  // ---- Palettes ---------------------------------------------------------
  void setColourTable(ColourTableSource* src) { colourTable_ = src; }
  void setPlatformWord(std::string w) { platformWord_ = std::move(w); }
  void loadColors(const std::string& path, const std::string& name);
  const std::vector<Palette>& palettes() const { return palettes_; }
  void setPalettes(std::vector<Palette> p);
  int setPalette(std::optional<int> n = std::nullopt);
  int paletteNumber(const Value& name) const;
  int setColor(std::optional<int> slot = std::nullopt);
  std::string colourOf(int slot) const;  // the colour string of a slot now
  term::Attr attrOf(int slot) const;
  bool scrIsUnicode() const { return false; }

  // ---- Window life cycle ------------------------------------------------
  WindowRef newWindow(std::string flags, int top, int left, int bottom, int right,
                      std::optional<std::string> title = std::nullopt, Value palette = {},
                      Value kind12 = {}, Value kind13 = {}, RunHook run = {});
  void createWindow(const WindowRef& w);
  void actWindow(const WindowRef& w);
  WindowRef activeWindow() const { return active_; }
  WindowRef currentWindow() const { return current_.lock(); }
  Value runWindow();
  WindowRef deactWindow(bool pop = false, bool keepBottom = false);
  void destroyWindow(WindowRef w = nullptr);
  Value popupWindow(const WindowRef& w, const WindowRef& back = nullptr);
  Value execWindow(const WindowRef& w);
  void begWindow(const WindowRef& w, const WindowRef& back = nullptr);
  void endWindow(const WindowRef& w, const WindowRef& back = nullptr);
  std::size_t windowStackDepth() const { return stack_.size(); }
  using AfterHook = std::function<Value(int pane, const Value& runValue)>;
  Value multiWindow(std::vector<WindowRef> panes, const WindowRef& back = nullptr, int start = 1,
                    AfterHook after = {});
  bool inMultiWindow(const Window* w) const;
  void drawDefaultFrame(Window& w, std::string_view frame, std::string_view tees);
  // The windows on the screen (drawn or active), bottom to top.
  std::vector<WindowRef> drawnWindows() const;
  // The terminal changed size (its cells as they were given): every window
  // on the screen is drawn again at the new size (see relayout.cpp);
  // afterResize then draws what is not a window (a status line).
  void followResize(const term::CellBuffer& old);
  void setAfterResize(std::function<void()> f) { afterResize_ = std::move(f); }
  // Something waiting on the screen outside the windows (a question on the
  // message line, a console) draws itself again after a resize, over the
  // status line, while this lives; the newest last.
  class LineKeeper {
   public:
    LineKeeper(Toolkit& tk, std::function<void()> draw) : tk_(tk), draw_(std::move(draw)) {
      tk_.lineKeepers_.push_back(&draw_);
    }
    ~LineKeeper() { tk_.lineKeepers_.pop_back(); }
    LineKeeper(const LineKeeper&) = delete;
    LineKeeper& operator=(const LineKeeper&) = delete;

   private:
    Toolkit& tk_;
    std::function<void()> draw_;
  };
  // The message line given back to the window in front: what it takes
  // (its bottom line), blank when no window takes keys.
  void showFrontLine();
  // Every window on the screen drawn again from its state, bottom to top,
  // then the status line: for a screen something not a window used whole
  // while the terminal was resized (its saved image no longer fits).
  void redrawWindows();
  // How many resizes the screen has followed (a wait tells whether its
  // saved message line still fits the screen).
  int resizes() const { return resizes_; }

  // ---- Geometry and output ----------------------------------------------
  int row();
  int col();
  void setPos(std::optional<int> row, std::optional<int> col);
  int maxRowW();
  int maxColW();
  int screenRow(int n);
  int screenCol(int n);
  int wTop(int n) const { return (maxRow() + 1 - n) / 2; }
  int wBottom(int n) const { return wTop(n) + n - 1; }
  int wLeft(int n) const { return (maxCol() + 1 - n) / 2; }
  int wRight(int n) const { return wLeft(n) + n - 1; }
  void screenOut(std::string_view text);
  int setCursor(int shape);
  bool moveWindow(const WindowRef& w, std::function<void(Window&, int, int)> moved = {});
  bool boxSD();
  Device device() const { return device_; }
  Device setDevice(Device d);
  WindowRef newScreen(std::string flags, std::optional<int> top, std::optional<int> bottom,
                      std::string header, Value palette, char fill = ' ');

  // ---- Keys ------------------------------------------------------------
  int inkey(double waitSec = 0, std::string_view mode = "");
  int xInkey(double waitSec = 0, std::string_view mode = "");
  int hbInkey(long timeoutMs);
  int inkeyNm(double waitSec = 0);
  bool mLeftDown() const { return term_.leftHeld(); }
  bool watchKey(std::string_view c) const { return c != "?"; }
  static Key newKey(int code, std::string help, KeyAction action) {
    return Key{code, std::move(help), std::move(action)};
  }
  Key setExitKey(Window* w, const Key& k);
  Key setFuncKey(Window* w, const Key& k);
  bool isExitKey(const Window* w, int code, Key* out = nullptr) const;
  bool isFuncKey(const Window* w, int code, Key* out = nullptr) const;
  Key setGlobalKey(const Key& k);
  bool isGlobalKey(int code, Key* out = nullptr) const;
  bool switchGlobalKeys(bool on);
  bool fx(Window* w = nullptr);
  WindowRef hlpExitKeys(const Window& w);
  WindowRef hlpFuncKeys(const Window& w);
  void showKeyHelp(Window& w);  // the default Shift-F1 action
  static std::vector<std::string> sortKeyHelp(std::vector<std::string> lines);

  // ---- Mouse -----------------------------------------------------------
  bool mPresent(std::optional<bool> set = std::nullopt);
  void mStart() { mouseCached_.reset(); }
  struct ZoneHit {
    Value value;
    int top = 0, left = 0, bottom = 0, right = 0, index = 0;
  };
  bool mZone(const Window* w, std::string_view id, ZoneHit* hit = nullptr) const;
  bool mSetActive(Window* w, std::optional<bool> active, std::optional<int> index);
  bool mOverW(const Window& w) const;
  int mmWin(const std::vector<WindowRef>* panes = nullptr, const Window* w = nullptr) const;
  bool mExit(const Window& w);
  struct Button {
    std::string id, text;
    bool active = true;
  };
  void bld24MZones(std::vector<MouseZone>& zones, const std::vector<Button>& buttons);
  int row24MZones() const { return maxRow() - 1; }
  void pMessMZone(const std::vector<MouseZone>& zones, const Window* closeBoxOf = nullptr);
  static bool isBottomButton(const MouseZone& z, int maxRow) {
    return z.top >= maxRow - 1 && z.bottom == maxRow;
  }

  // ---- Messages --------------------------------------------------------
  // wait: nothing = show and return; 0 = " ..." and wait for a key; n = up to n s.
  std::string mesErr(std::string_view text, std::optional<double> wait = std::nullopt);
  std::string mesWar(std::string_view text, std::optional<double> wait = std::nullopt);
  std::string mesHlp(std::string_view text, std::optional<double> wait = std::nullopt);
  bool mesQry(std::string_view text, std::string_view letters, std::string& answer);
  void beepKey(bool silent = false);
  void beepWar(bool silent = false);
  void beepErr(bool silent = false);

  // ---- Batch -----------------------------------------------------------
  bool batch() const;
  bool setBat(std::optional<bool> on = std::nullopt, std::optional<bool> stop = std::nullopt,
              std::function<void(const std::string&)> callback = {});
  bool batchStop() const { return batchStop_; }
  const std::vector<std::string>& batchList() const { return batchList_; }
  const std::vector<std::string>& mesBat(std::string_view text);
  int errBat();

  // ---- Message windows ---------------------------------------------------
  WindowRef newMessage(std::string flags, std::optional<int> top, std::optional<int> left,
                       std::optional<int> bottom, std::optional<int> right,
                       std::optional<std::string> title, Value palette,
                       std::vector<std::string> lines);
  int messages(const std::vector<WindowRef>& pages, int& start);
  int pMessages(const std::vector<WindowRef>& pages, int& start);
  bool utVerVorlaxe();
  // Help commands of the command store (DOCUTI, DOCOPE, DOCUM), filled by the
  // scripts layer; empty: no command table.
  struct HelpCommand {
    std::string code, description;
  };
  std::function<std::vector<HelpCommand>(std::string_view prefix)> helpCommands;
  std::function<void(const std::string& code)> runHelpCommand;

  // ---- Pull-down used by the toolkit ------------------------------------
  void setPullDown(PullDownFn f) { pullDown_ = std::move(f); }
  int pullDown(const PullDownSpec& spec);

 private:
  struct StackEntry {
    WindowRef w, back, previous;
  };
  std::string showMessage(int level, std::string_view text, std::optional<double> wait);
  void flashRow(int slot);
  void tonePause(bool silent, int hz, int ticks);
  void writeCentred(int row, std::string_view text, int slot);
  int builtinPullDown(const PullDownSpec& spec);
  Window& requireActive();
  void runFuncKey(const Key& k, Window* w);
  void bottomOnActivate(Window& w);
  void paintWindow(Window& w);  // the drawing steps of createWindow
  // A window drawn before the screen changed size, at its old place, is
  // placed as the resize would have placed it (see relayout.cpp).
  void fitToScreen(Window& w);
  // Runs draw (a redrawn frame) leaving the windows drawn above w whole.
  void keepAbove(const Window& w, const std::function<void()>& draw);
  bool envOn(const char* name, const char* value);
  bool queryButtons(std::string_view question, std::string_view letters, std::string& answer);
  bool queryLetters(std::string_view question, std::string_view letters, std::string& answer);

  term::Terminal& term_;
  CoreHooks hooks_;
  Env* env_ = &Env::posix();
  Extensions ext_;
  Runtime* runtime_ = nullptr;
  std::vector<std::pair<std::string, Value>> ownVars_;
  ColourTableSource* colourTable_ = nullptr;
  std::string platformWord_;
  std::vector<Palette> palettes_;
  int palette_ = 0;  // current palette number, 0 = none loaded
  int colourSlot_ = 2;
  WindowRef active_;
  std::weak_ptr<Window> current_;
  std::vector<StackEntry> stack_;
  std::vector<std::weak_ptr<Window>> drawn_;  // bottom to top
  std::function<void()> afterResize_;
  std::vector<std::function<void()>*> lineKeepers_;
  int resizes_ = 0;
  std::vector<std::vector<WindowRef>> multiStack_;
  Device device_ = Device::Screen;
  std::optional<bool> boxSD_;
  std::vector<Key> globalKeys_;
  std::optional<std::vector<Key>> savedGlobalKeys_;
  bool globalKeysOn_ = true;
  bool inFx_ = false;
  std::optional<bool> mouseCached_;
  bool batchLocal_ = false;
  bool batchStop_ = false;
  std::function<void(const std::string&)> batchCallback_;
  std::vector<std::string> batchList_;
  PullDownFn pullDown_;
  long lastLeftDown_ = -1;
};

// The page of a kind's key help (Shift-F1) chosen last in a toolkit's run,
// offered first next time; Kind is a tag type of the kind's own.
template <class Kind>
struct LastHelpPage {
  int page = 1;
};
template <class Kind>
int& lastHelpPage(Toolkit& tk) {
  return tk.ext<LastHelpPage<Kind>>().page;
}

// The toolkit in use, for code that reaches the run only through a field
// (the forms' field callbacks and the readers they call, getActive,
// hValid...):
//   1. while a toolkit reads a form or runs field callbacks, that toolkit
//      (ToolkitInUse around the read);
//   2. otherwise the newest toolkit alive (each toolkit adopts itself for
//      its life);
//   3. with no toolkit alive, none.
// Pointers only: the state stays in each toolkit's store, so two toolkits in
// one process never read each other's. The programs are single-threaded.
Toolkit* toolkitInUse();

// RAII: tk is in use while the scope lasts (rule 1). Scopes nest.
class ToolkitInUse {
 public:
  explicit ToolkitInUse(Toolkit& tk);
  ~ToolkitInUse();
  ToolkitInUse(const ToolkitInUse&) = delete;
  ToolkitInUse& operator=(const ToolkitInUse&) = delete;

 private:
  Toolkit* tk_;
};

// RAII pair of begWindow/endWindow: ends the window even when the
// operation unwinds to a recovery point.
class WindowScope {
 public:
  WindowScope(Toolkit& tk, WindowRef w, WindowRef back = nullptr);
  ~WindowScope();
  WindowScope(const WindowScope&) = delete;
  WindowScope& operator=(const WindowScope&) = delete;
  void end();  // ends it now

 private:
  Toolkit& tk_;
  WindowRef w_, back_;
  bool open_ = true;
};

}  // namespace qv::ui
