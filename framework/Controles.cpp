// The builder of a form's data controls from its description (Controles.h).
#include "Controles.h"

#include <typeinfo>

#include "vcl/cxeditors.h"
#include "vcl/dbctrls.h"
#include "vcl/dbnumedit.h"
#include "vcl/errors.h"

namespace framework {
namespace {

// The row's label, made before its control so that it comes first in the
// owner's order, as on the forms' resources.
void Rotulo(vcl::TComponent& dono, vcl::TWinControl* pai, const Controle& c) {
  if (*c.legenda == '\0') return;
  auto* label = vcl::Create<vcl::TLabel>(dono, std::string("lb") + c.nome);
  label->SetParent(pai);
  label->SetCaption(c.legenda);
}

template <class T>
T* Caixa(vcl::TComponent& dono, vcl::TWinControl* pai, db::TDataSource* fonte, const Controle& c) {
  auto* box = vcl::Create<T>(dono, c.nome);
  box->SetParent(pai);
  box->SetCaption(c.legenda);
  box->SetValueChecked(c.marcado);
  box->SetValueUnchecked(c.desmarcado);
  box->SetDataSource(fonte);
  box->SetDataField(c.campo);
  return box;
}

template <class T>
void Grupo(vcl::TComponent& dono, vcl::TWinControl* pai, db::TDataSource* fonte,
           const Controle& c) {
  auto* radio = vcl::Create<T>(dono, c.nome);
  radio->SetParent(pai);
  radio->SetCaption(c.legenda);
  radio->SetColumns(c.colunas);
  for (const ItemRadio& item : c.itens) {
    radio->Items().Add(item.legenda);
    radio->Values().Add(item.valor);
  }
  radio->SetDataSource(fonte);
  radio->SetDataField(c.campo);
}

db::TDataSource* FonteNomeada(const vcl::TComponent& dono, const Fontes& fontes, const char* nome) {
  const auto achada = fontes.find(std::string_view(nome));
  if (achada == fontes.end()) {
    throw vcl::EComponentError(vcl::text::ComponentMissing(dono.ClassName(), dono.Name(), nome));
  }
  return achada->second;
}

// Makes one row's control (and its label and description).
void Cria(vcl::TComponent& dono, db::TDataSource* fonte, const Controle& c, const Fontes& fontes) {
  vcl::TWinControl* pai = *c.lugar == '\0' ? dynamic_cast<vcl::TWinControl*>(&dono)
                                           : vcl::FindRequired<vcl::TWinControl>(dono, c.lugar);
  if (pai == nullptr) vcl::ComponentNotFound(dono, c.lugar, &dono, typeid(vcl::TWinControl));
  if (c.fonte != nullptr) fonte = FonteNomeada(dono, fontes, c.fonte);
  switch (c.tipo) {
    case TipoControle::Check:
      Caixa<vcl::TDBCheckBox>(dono, pai, fonte, c);
      return;
    case TipoControle::CxCheck:
      Caixa<vcl::TcxDBCheckBox>(dono, pai, fonte, c);
      return;
    case TipoControle::Radio:
      Grupo<vcl::TDBRadioGroup>(dono, pai, fonte, c);
      return;
    case TipoControle::CxRadio:
      Grupo<vcl::TcxDBRadioGroup>(dono, pai, fonte, c);
      return;
    default:
      break;
  }
  // The lookup's list source is checked before anything of the row is made.
  db::TDataSource* lista =
      c.tipo == TipoControle::Lookup ? FonteNomeada(dono, fontes, c.lista) : nullptr;
  Rotulo(dono, pai, c);
  switch (c.tipo) {
    case TipoControle::Memo: {
      auto* memo = vcl::CreateBound<vcl::TDBMemo>(dono, c.nome, pai, fonte, c.campo);
      if (c.tamanho > 0) memo->SetMaxLength(c.tamanho);
      return;
    }
    case TipoControle::Lookup: {
      auto* combo = vcl::Create<vcl::TDBLookupComboBox>(dono, c.nome);
      combo->SetParent(pai);
      combo->SetListSource(lista);
      combo->SetKeyField(c.chave);
      combo->SetListField(c.mostra);
      combo->SetDataSource(fonte);
      combo->SetDataField(c.campo);
      return;
    }
    case TipoControle::Text:
      vcl::CreateBound<vcl::TDBText>(dono, c.nome, pai, fonte, c.campo);
      return;
    case TipoControle::Combo:
      vcl::CreateBound<vcl::TDBComboBox>(dono, c.nome, pai, fonte, c.campo);
      return;
    default:
      break;
  }
  vcl::TDBEdit* edit = nullptr;
  if (c.tipo == TipoControle::Spin) {
    edit = vcl::CreateBound<vcl::TcxDBSpinEdit>(dono, c.nome, pai, fonte, c.campo);
  } else if (c.tipo == TipoControle::Date) {
    edit = vcl::CreateBound<vcl::TcxDBDateEdit>(dono, c.nome, pai, fonte, c.campo);
  } else if (c.tipo == TipoControle::NumEdit) {
    auto* numero = vcl::CreateBound<vcl::TDBNumEdit>(dono, c.nome, pai, fonte, c.campo);
    numero->SetDecimals(static_cast<std::uint8_t>(c.decimais));
    edit = numero;
  } else {
    edit = vcl::CreateBound<vcl::TDBEdit>(dono, c.nome, pai, fonte, c.campo);
  }
  if (c.tipo == TipoControle::UpperEdit) edit->SetCharCase(vcl::TEditCharCase::ecUpperCase);
  if (c.descricao != nullptr) {
    vcl::CreateBound<vcl::TDBText>(dono, std::string("dt") + c.nome, pai, fonte, c.descricao);
  }
}

}  // namespace

Controles::Controles(vcl::TComponent& dono, std::span<const Controle> linhas) : dono_(dono) {
  for (const Controle& c : linhas) {
    if (c.tipo == TipoControle::Number) numeros_.push_back({c.nome, c.campo, c.decimais});
  }
}

vcl::TLabel* Controles::Legenda(std::string_view nome) const {
  return vcl::FindRequired<vcl::TLabel>(dono_, "lb" + std::string(nome));
}

void Controles::FormataNumeros(db::TDataSet& dados) const {
  for (const Numero& n : numeros_) {
    auto* edit = vcl::FindRequired<vcl::TDBEdit>(dono_, n.nome);
    if (edit->DataSource() == nullptr || edit->DataSource()->DataSet() != &dados) continue;
    dados.FieldByName(n.campo).SetDisplayFormat(FormatoNumero(n.decimais));
  }
}

Controles CriaControles(vcl::TComponent& dono, db::TDataSource* fonte,
                        std::span<const Controle> linhas, const Fontes& fontes) {
  for (const Controle& c : linhas) Cria(dono, fonte, c, fontes);
  return Controles(dono, linhas);
}

std::string FormatoNumero(int decimais) {
  return decimais <= 0 ? std::string(",0")
                       : ",0." + std::string(static_cast<std::size_t>(decimais), '0');
}

}  // namespace framework
