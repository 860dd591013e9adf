// Elements of the band reports the framework builds in code (the run-time
// listing, the inconsistency report): created in their band at their place,
// in the 8-point type of listings.
#pragma once

#include <string>
#include <utility>

#include "report/report.h"

namespace framework::detail {

template <typename T>
T& NovoElemento(report::TBand& banda, std::string nome, double left, double top, double width,
                double height) {
  T& e = banda.Add<T>(std::move(nome));
  e.SetBounds(left, top, width, height);
  e.Font().size = 8;
  return e;
}

inline report::TLabel& NovoRotulo(report::TBand& banda, std::string nome, std::string texto,
                                  double left, double top, double width, double height,
                                  bool negrito = false) {
  auto& label = NovoElemento<report::TLabel>(banda, std::move(nome), left, top, width, height);
  label.SetCaption(std::move(texto));
  label.Font().bold = negrito;
  return label;
}

}  // namespace framework::detail
