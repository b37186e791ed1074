// libFuzzer target: any bytes given to the package reader, and any text to
// the update text's parser, give an answer, never a crash, a hang or a read
// out of bounds. The first input byte picks the target:
//   even  the container reader (and, when it reads, the parser over its text)
//   odd   the parser alone, over the rest of the input
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scripts/update/container.h"
#include "scripts/update/update_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  using namespace qv::scripts::update;
  if (data[0] % 2 == 0) {
    std::string text;
    if (readContainer(in, &text)) (void)parseUpdateText(text, "0.1.0");
  } else {
    UpdateText u = parseUpdateText(in, "0.1");
    (void)compareVersions(u.version, "0.1.0");
  }
  return 0;
}
