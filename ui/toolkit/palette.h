// Colour palettes and the colour table `col` they are loaded from.
//
// Layer: ui. The table is read through ColourTableSource, so that the table
// engine plugs in later and tests use a fixture. A palette is a name and the
// twelve colour strings of slots 2..13.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qv::ui {

// Colour slots of a palette.
enum ColourSlot {
  kNormal = 2,
  kSelected,
  kUnselect,
  kBright,
  kLocked,
  kBlind,
  kTitle,
  kBorder,
  kActBorder,
  kHelp,
  kWarning,
  kError
};

struct Palette {
  std::string name;                    // slot 1, trimmed, upper case
  std::array<std::string, 12> colour;  // slots 2..13, trimmed
  const std::string& slot(int n) const { return colour[static_cast<std::size_t>(n - 2)]; }
};

// One row of table `col`.
struct ColourRow {
  std::string group;  // GROUP
  bool active = false;
  std::string palette;
  std::array<std::string, 12> colour;  // NORMAL .. ERROR
};

class ColourTableSource {
 public:
  virtual ~ColourTableSource() = default;
  // Whether "<name>.DBF" exists in the working directory.
  virtual bool existsLocal(const std::string& name) = 0;
  // Reads the rows of the table, opened read-only shared under `title`,
  // from `dir` ("" = the working directory); nothing when it cannot be opened.
  virtual std::optional<std::vector<ColourRow>> read(const std::string& dir,
                                                     const std::string& name,
                                                     const std::string& title) = 0;
};

// The palettes a table gives, by the group rules (platform word "linux_wp"
// takes only ACTIVE rows).
std::vector<Palette> selectPalettes(const std::vector<ColourRow>& rows, bool linuxWp);

// A source over rows held in memory (tests, and runs without the table engine).
class FixedColourTable : public ColourTableSource {
 public:
  explicit FixedColourTable(std::vector<ColourRow> rows, bool local = false)
      : rows_(std::move(rows)), local_(local) {}
  bool existsLocal(const std::string&) override { return local_; }
  std::optional<std::vector<ColourRow>> read(const std::string& dir, const std::string&,
                                             const std::string& title) override {
    lastDir = dir;
    lastTitle = title;
    return rows_;
  }
  std::string lastDir, lastTitle;

 private:
  std::vector<ColourRow> rows_;
  bool local_;
};

}  // namespace qv::ui
