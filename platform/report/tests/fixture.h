// Small helpers shared by the report tests: pipelines of rows, element
// factories and page-model queries.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report.h"

namespace report::testing {

inline std::unique_ptr<TMemoryPipeline> Rows(std::string name, std::vector<std::string> fields,
                                             std::vector<std::vector<rtl::Variant>> rows) {
  auto p = std::make_unique<TMemoryPipeline>("rbpl_" + name, name, std::move(fields));
  for (auto& r : rows) p->AddRow(std::move(r));
  p->SetOpensItself(true);
  return p;
}

inline TLabel& AddLabel(TContainer& c, std::string name, std::string caption, double top,
                        double height = 5, double left = 0, double width = 40) {
  TLabel& l = c.Add<TLabel>(std::move(name));
  l.SetCaption(std::move(caption));
  l.SetBounds(left, top, width, height);
  return l;
}

inline TDBText& AddText(TContainer& c, std::string name, TPipeline& p, std::string field,
                        double top, double height = 5, double left = 0, double width = 40) {
  TDBText& t = c.Add<TDBText>(std::move(name));
  t.SetDataPipeline(p);
  t.SetDataField(std::move(field));
  t.SetBounds(left, top, width, height);
  return t;
}

// The texts of a page as "source=text" in drawing order.
inline std::vector<std::string> Dump(const TPage& page) {
  std::vector<std::string> out;
  for (const TPageText* t : page.Texts()) out.push_back(t->source + "=" + t->text);
  return out;
}

// Every text of `source` over all pages.
inline std::vector<std::string> Values(const TPageSet& set, const std::string& source) {
  std::vector<std::string> out;
  for (const TPage& page : set.pages) {
    for (const TPageText* t : page.TextsOf(source)) out.push_back(t->text);
  }
  return out;
}

}  // namespace report::testing
