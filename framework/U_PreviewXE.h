// Unit U_PreviewXE: TCF_PreviewXE, the report preview of the
// second-generation forms: the same members, texts, menus, shortcuts and
// handlers as TF_Preview (U_Preview), under the same names. The caller
// creates it, calls Execute and releases it.
#pragma once

#include "U_Preview.h"

class TCF_PreviewXE : public framework::detail::TVisualizacao {
 public:
  const char* ClassName() const override { return "TCF_PreviewXE"; }
};
