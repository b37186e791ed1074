// The screens of the demo recorder on disk: the table `demo` (one record per
// screen: C_ROW, C_COL, C_TYPE, SCR, in this order, SCR the 80 x 25 image of
// character and attribute bytes), opened exclusively while the program
// runs, and its working copy in the temporary directory, where new and
// edited screens live until they are saved. The screen list orders records
// of both tables.
//
// Layer: programs, over platform/table.
// Guarantees:
//   1. Every byte value of an image survives a save and a reopen (SCR is a
//      fixed-width field: no byte ends or pads it).
//   2. A save writes the new table beside `demo` and renames it over
//      `demo` only when it is complete: a crash at any point leaves a valid
//      `demo`, the old one or the new one.
//   3. The working copy and the save's new table are created under names
//      nobody else holds: a name taken meanwhile is never written over.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/env.h"
#include "platform/table/field.h"
#include "platform/table/table.h"

namespace qv::windows {

inline constexpr int kImageRows = 25, kImageCols = 80;
inline constexpr std::size_t kImageBytes = kImageRows * kImageCols * 2;

// A screen: the cursor's row, column and shape, and the image.
struct ScreenImage {
  int row = 0, col = 0, shape = 0;
  std::string cells;  // kImageBytes bytes, or empty
};

// The structure of `demo` and of its working copy.
const table::Structure& demoStructure();

class DemoStore {
 public:
  enum class Opened { Ok, Failed, BadLayout };
  enum class Saved { Ok, NotCreated, NotRestored };

  DemoStore(Env& env, std::string demoPath, std::string tempDir)
      : env_(env), demoPath_(std::move(demoPath)), tempDir_(std::move(tempDir)) {}
  ~DemoStore();

  // Opens `demo` exclusively and creates the working copy ("d" + stamp +
  // ".dbf", the next free stamp); the list holds every screen of `demo`.
  Opened open(long stamp);
  // Closes both tables and erases the working copy.
  void close();

  std::size_t size() const { return list_.size(); }
  // The screen at a position (1-based); an empty image when unreadable.
  ScreenImage screen(std::size_t pos) const;
  // A new screen in the working copy, listed after pos (0: first).
  bool insertAfter(std::size_t pos, const ScreenImage& image);
  // The screen at pos written; one of `demo` moves to the working copy first.
  bool write(std::size_t pos, const ScreenImage& image);
  void erase(std::size_t pos);

  // The list written to a new `demo` ("DEMO" + 4 digits of the stamp +
  // ".DBF" beside it, the next free), renamed over the old one; then both
  // tables open again, the working copy empty, the list every screen.
  Saved save(long stamp);

  const std::string& workPath() const { return workPath_; }

 private:
  struct Entry {
    bool work;
    std::uint32_t recno;
  };
  table::Table* tableOf(const Entry& e) const { return e.work ? work_.get() : demo_.get(); }
  bool openDemo();
  bool openWork(bool empty);
  void listDemo();

  Env& env_;
  std::string demoPath_, tempDir_, workPath_;
  std::unique_ptr<table::Table> demo_, work_;
  std::vector<Entry> list_;
};

// Claims a new file exclusively: the first of name(stamp), name(stamp + 1)
// ... that does not exist is created empty; "" when none could be.
std::string claimFile(Env& env, const std::function<std::string(long)>& name, long stamp);

}  // namespace qv::windows
