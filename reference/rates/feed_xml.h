// The national bank's rate files read from their bytes: the daily file
// (one Cube, the latest publication) and the yearly file (one Cube per bank
// day, newest first).
//
// Layer: reference (subsystem 5), over libxml2. The bytes come from the
// download; the reader loads no DTD, substitutes no entity and reaches no
// network: a document carrying a DOCTYPE is refused.
//
// Shape read (element names in the bank's namespace, "http://www.bnr.ro/xsd"
// in the yearly files, "https://www.bnr.ro/xsd" in some daily ones):
//   DataSet
//     Header / PublishingDate      "aaaa-ll-zz"
//     Body / Cube date="aaaa-ll-zz"
//              Rate currency="EUR" [multiplier="100"]   text: the rate of
//                                                        `multiplier` units
// Guarantees:
//   1. parseFeed is true only for a DataSet in one of the two namespaces with
//      a PublishingDate that is a real day; every Cube and Rate is then
//      handed back as written (texts), in document order.
//
// Contents: FeedRate, FeedCube, FeedDocument, parseFeed, feedDate.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/date.h"

namespace qv::reference {

struct FeedRate {
  std::string currency;    // attribute currency
  std::string value;       // the element's text
  std::string multiplier;  // attribute multiplier ("" when absent)
};

struct FeedCube {
  std::string date;  // attribute date, "aaaa-ll-zz"
  std::vector<FeedRate> rates;
};

struct FeedDocument {
  Date publishing;  // PublishingDate
  std::vector<FeedCube> cubes;
};

// False when the bytes are not the bank's document (see guarantee 1).
bool parseFeed(std::string_view bytes, FeedDocument* out);

// "aaaa-ll-zz" as a date; the empty date for anything else.
Date feedDate(std::string_view text);

}  // namespace qv::reference
