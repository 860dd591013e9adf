// The dataset's Filter expression: comparisons of fields with literals or
// other fields (=, <>, <, <=, >, >=), IS [NOT] NULL, AND, OR, NOT and
// parentheses, AND binding tighter than OR. A text literal that ends in '*'
// matches by prefix, as the class library's filters do. Field names are
// plain identifiers, or written in [brackets] or "double quotes".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/types.h"

namespace db {
class TDataSet;
}

namespace db::detail {

class FilterExpression {
 public:
  // Parses `text`; EDatabaseError on a syntax error (the text is named).
  static std::unique_ptr<FilterExpression> Parse(std::string_view text);
  virtual ~FilterExpression() = default;
  // Evaluates on the dataset's active record.
  virtual bool Test(const TDataSet& ds) const = 0;
};

}  // namespace db::detail
