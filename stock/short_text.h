// A text kept inside its owner up to N bytes and on the heap only beyond:
// the short codes of a stock card row (account, warehouse, item, kind...),
// which a std::string would keep in 32 bytes each and, past 15 bytes, in a
// heap block of its own. An extraction holds a few hundred thousand rows.
//
// Layer: stock (a plain value type, no OS).
//
// Guarantees:
//  1. Any text is kept exactly, whatever its length: only where its bytes
//     live differs (in place up to N, a heap block beyond).
//  2. It reads as a std::string_view: compared with texts, passed where a
//     view is taken, joined with "+" into a std::string; str() copies it.
//  3. Copies are deep, moves take the bytes (or the block) and leave the
//     source empty.
//
// Contents: ShortText, operator+ of two ShortTexts.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace qv::stock {

template <std::size_t N>
class ShortText {
  static_assert(N + 1 >= sizeof(char*) && N < 255, "room for a pointer, a one-byte length");

 public:
  ShortText() noexcept { b_[0] = 0; }
  explicit ShortText(std::string_view s) { set(s); }
  ShortText(const ShortText& o) { set(o.view()); }
  ShortText(ShortText&& o) noexcept { take(o); }
  ~ShortText() { release(); }

  ShortText& operator=(const ShortText& o) {
    if (this != &o) assign(o.view());
    return *this;
  }
  ShortText& operator=(ShortText&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  ShortText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  ShortText& operator=(const std::string& s) { return *this = std::string_view(s); }
  ShortText& operator=(const char* s) { return *this = std::string_view(s); }

  std::string_view view() const noexcept {
    if (n_ != kHeap) return {b_, n_};
    const char* h = block();
    std::size_t len;
    std::memcpy(&len, h, sizeof len);
    return {h + sizeof len, len};
  }
  operator std::string_view() const noexcept { return view(); }
  std::string str() const { return std::string(view()); }
  const char* c_str() const noexcept { return view().data(); }  // always ends with a NUL
  const char* data() const noexcept { return view().data(); }
  std::size_t size() const noexcept { return view().size(); }
  bool empty() const noexcept { return n_ == 0; }
  std::string substr(std::size_t pos, std::size_t n = std::string::npos) const {
    return std::string(view().substr(pos, n));
  }
  int compare(std::size_t pos, std::size_t n, std::string_view s) const {
    return view().substr(pos, n).compare(s);
  }

  friend bool operator==(const ShortText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const ShortText& a, const ShortText& b) noexcept {
    return a.view() == b.view();
  }
  friend bool operator<(const ShortText& a, const ShortText& b) noexcept {
    return a.view() < b.view();
  }
  friend std::string operator+(std::string_view a, const ShortText& b) {
    std::string s;
    s.reserve(a.size() + b.size());
    return s.append(a).append(b.view());
  }
  friend std::string operator+(const ShortText& a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    return s.append(a.view()).append(b);
  }
  friend std::ostream& operator<<(std::ostream& o, const ShortText& t) { return o << t.view(); }

 private:
  static constexpr std::uint8_t kHeap = 255;

  char* block() const noexcept {
    char* h;
    std::memcpy(&h, b_, sizeof h);
    return h;
  }
  // Fills an empty (or released) text.
  void set(std::string_view s) {
    if (s.size() <= N) {
      if (!s.empty()) std::memcpy(b_, s.data(), s.size());
      b_[s.size()] = 0;
      n_ = static_cast<std::uint8_t>(s.size());
      return;
    }
    const std::size_t len = s.size();
    char* h = new char[sizeof len + len + 1];
    std::memcpy(h, &len, sizeof len);
    std::memcpy(h + sizeof len, s.data(), len);
    h[sizeof len + len] = 0;
    std::memcpy(b_, &h, sizeof h);
    n_ = kHeap;
  }
  // s may lie inside this text: the new bytes are made before the old go.
  void assign(std::string_view s) {
    ShortText fresh(s);
    release();
    take(fresh);
  }
  void take(ShortText& o) noexcept {
    std::memcpy(b_, o.b_, sizeof b_);
    n_ = o.n_;
    o.n_ = 0;
    o.b_[0] = 0;
  }
  void release() noexcept {
    if (n_ == kHeap) delete[] block();
    n_ = 0;
    b_[0] = 0;
  }

  char b_[N + 1]{};
  std::uint8_t n_ = 0;
};

// Two texts of either width joined (neither "+" of a text and a view would
// be a better match than the other).
template <std::size_t A, std::size_t B>
std::string operator+(const ShortText<A>& a, const ShortText<B>& b) {
  return std::string(a.view()).append(b.view());
}

}  // namespace qv::stock
