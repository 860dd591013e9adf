// Walks over a report's model: bodies (the report and its subreports, at any
// depth), their bands, groups and elements. Used for look-ups by name and by
// the layout engine to find what a generation needs.
#pragma once

#include "report/report.h"

namespace report::detail {

template <typename F>
void ForEachBandOf(const TReportBody& body, F&& f) {
  for (const auto& b : body.Bands()) f(*b);
  for (const auto& g : body.Groups()) {
    f(g->Header());
    f(g->Footer());
  }
}

// Visits a body and every subreport body inside it, at any depth.
template <typename F>
void ForEachBody(const TReportBody& body, F&& f) {
  f(body);
  auto visit_container = [&](const TContainer& c, auto&& self) -> void {
    for (const auto& e : c.Elements()) {
      if (auto* region = dynamic_cast<const TRegion*>(e.get())) self(*region, self);
      if (auto* sub = dynamic_cast<const TSubReport*>(e.get())) ForEachBody(sub->Body(), f);
    }
  };
  ForEachBandOf(body, [&](const TBand& band) { visit_container(band, visit_container); });
}

template <typename F>
void ForEachBand(const TReportBody& body, F&& f) {
  ForEachBody(body, [&](const TReportBody& b) { ForEachBandOf(b, f); });
}

template <typename F>
void ForEachGroup(const TReportBody& body, F&& f) {
  ForEachBody(body, [&](const TReportBody& b) {
    for (const auto& g : b.Groups()) f(*g);
  });
}

// Every element of a container, regions entered, subreports not.
template <typename F>
void ForEachElementIn(const TContainer& container, F&& f) {
  for (const auto& e : container.Elements()) {
    f(*e);
    if (auto* region = dynamic_cast<const TRegion*>(e.get())) ForEachElementIn(*region, f);
  }
}

// Every element of a body's own bands (subreport bodies not entered).
template <typename F>
void ForEachOwnElement(const TReportBody& body, F&& f) {
  ForEachBandOf(body, [&](const TBand& band) { ForEachElementIn(band, f); });
}

}  // namespace report::detail
