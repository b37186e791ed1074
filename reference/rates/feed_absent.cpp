// The Windows build has no XML reader for the bank's rate files: every
// file is refused, as a document that is not the bank's would be, so the
// rates are kept by hand there (see feed_xml.h).
//
// Layer: reference.
#include "reference/rates/feed_xml.h"

namespace qv::reference {

bool parseFeed(std::string_view, FeedDocument* out) {
  *out = FeedDocument{};
  return false;
}

}  // namespace qv::reference
