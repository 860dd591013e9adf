// Reading a preview in tests: every page the preview form's viewer shows,
// from the first to the last.
#pragma once

#include <vector>

#include "U_Preview.h"

namespace ostrivel::testing {

inline std::vector<report::TPage> PaginasDaPrevia(TF_Preview& previa) {
  std::vector<report::TPage> paginas;
  for (int n = 1; n <= previa.ppViewer1->PageCount(); ++n) {
    previa.ppViewer1->GotoPage(n);
    paginas.push_back(previa.ppViewer1->CurrentPage());
  }
  return paginas;
}

}  // namespace ostrivel::testing
