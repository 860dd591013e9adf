/*
 * Builds three address boxes from one table and their memos from another, bound to the order row
 * through the caller's data source, then shows one box per call. The constructor makes the
 * controls once; Exibe changes just visibility, alignment and height before the modal loop. Both
 * tables follow the order of Endereco, because the enum value indexes the boxes and the memos
 * alike.
 */
#include "U_OrdemVendaExportacaoComplemento.h"

#include "Controles.h"

namespace {

using T = framework::TipoControle;

// The boxes in the order of Endereco: name, caption and design height.
struct CaixaEndereco {
  const char* nome;
  const char* legenda;
  int altura;
};
constexpr CaixaEndereco kCaixas[] = {
    {"gbEnderecoImportador", "Endereço Importador", 137},
    {"gbEnderecoNotificado", "Endereço Notificado", 121},
    {"gbEnderecoConsignatario", "Endereço Consignatário", 129},
};

// One memo in each box, on the order row's address texts.
const framework::Controle kMemos[] = {
    {"gbEnderecoImportador", T::Memo, "memEnderecoImportador", "ENDERECO_CLIENTE", "", nullptr,
     nullptr, 500},
    {"gbEnderecoNotificado", T::Memo, "memEnderecoNotificado", "ENDERECO_NOTIFICADO", "", nullptr,
     nullptr, 500},
    {"gbEnderecoConsignatario", T::Memo, "memEnderecoConsignatario", "ENDERECO_CONSIGNATARIO", "",
     nullptr, nullptr, 500},
};

}  // namespace

TF_OrdemVendaExportacaoComplemento::TF_OrdemVendaExportacaoComplemento(db::TDataSource& ordem) {
  SetCaption("Complemento");
  for (std::size_t i = 0; i < std::size(kCaixas); ++i) {
    // The boxes come before the memos, since kMemos names each box as the place of its memo.
    auto* caixa = vcl::Create<vcl::TGroupBox>(*this, kCaixas[i].nome);
    caixa->SetParent(this);
    caixa->SetCaption(kCaixas[i].legenda);
    caixa->SetHeight(kCaixas[i].altura);
    caixas_[i] = caixa;
  }
  const framework::Controles c = framework::CriaControles(*this, &ordem, kMemos);
  // Memo i is found by the name in entry i of kMemos, so Memo(Endereco::Notificado), index 1,
  // gives memEnderecoNotificado.
  for (std::size_t i = 0; i < std::size(kMemos); ++i) {
    c.Liga(memos_[i], kMemos[i].nome);
    memos_[i]->SetAlign(vcl::TAlign::alClient);
  }
}

void TF_OrdemVendaExportacaoComplemento::Exibe(Endereco endereco) {
  for (vcl::TGroupBox* caixa : caixas_) {
    caixa->SetVisible(caixa == Caixa(endereco));
    caixa->SetAlign(caixa == Caixa(endereco) ? vcl::TAlign::alClient : vcl::TAlign::alNone);
  }
  SetHeight(Caixa(endereco)->Height() + 65);
  ShowModal();
}
