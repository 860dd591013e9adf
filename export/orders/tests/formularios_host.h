// Every form the host opens: the exports' forms, the dialogs the order
// detail opens, the record forms the lists make, the forms opened on the
// order's rows (given them from the demo database, as the order gives
// them), the search and filter dialogs, the preview, the bases' small
// dialogs and library Ostrivel_2's statement form. Each is made on the order
// detail open on an order (OrdemTest::Abre), owned by it; the purchase
// forms need the host's connection parameters written first
// (ostrivel::testing::EscreveParametrosDoHost) and DBSync run.
#pragma once

#include <functional>
#include <vector>

#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalhe.h"
#include "vcl/forms.h"

namespace orders::testing {

using FazFormulario = std::function<vcl::TCustomForm*(TF_OrdemVendaExportacaoDetalhe&)>;
std::vector<FazFormulario> FormulariosDoHost();

}  // namespace orders::testing
