// PgDn and PgUp of a record's view over its browse (see view_paging.h).
#include "entity/view_paging.h"

#include "platform/term/keys.h"
#include "ui/browse/browse.h"

namespace qv::entity {

std::uint32_t pageBrowse(ui::Toolkit& tk, ui::Window* browse, int key) {
  if (!browse || (key != key::PgDn && key != key::PgUp)) return 0;
  const std::uint32_t before = ui::browseInfo(*browse).record;
  if (key == key::PgDn)
    ui::hfDown(tk, *browse);
  else
    ui::hfUp(tk, *browse);
  ui::hfStabilize(tk, *browse, false);
  const std::uint32_t now = ui::browseInfo(*browse).record;
  return now == before ? 0 : now;
}

}  // namespace qv::entity
