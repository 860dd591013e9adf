#include "U_OrdemVendaDetalheExigenciaDetalhe.h"

#include "Controles.h"

namespace {

using T = framework::TipoControle;
const framework::Controle kControles[] = {
    {"", T::Text, "dtCodigo", "ID_ORDEM_VENDA_EXIGENCIA", "Código"},
    {"", T::Memo, "memObservacao", "OBSERVACAO", "Observação", nullptr, nullptr, 500},
};

}  // namespace

TF_OrdemVendaDetalheExigenciaDetalhe::TF_OrdemVendaDetalheExigenciaDetalhe(db::TDataSource& lista) {
  SetCaption("Detalhes Exigência Ordem de Venda");
  const framework::Controles c = framework::CriaControles(*this, &lista, kControles);
  c.Liga(dtCodigo, "dtCodigo");
  c.Liga(memObservacao, "memObservacao");
  FirstTabField = memObservacao;
}
