// The order detail's sales contract report definition (layout A), compiled
// in from U_OrdemVendaExportacaoDetalheImpressao.rtm.
#pragma once

namespace impressao_ordem {
const char* Definicao();
}  // namespace impressao_ordem
