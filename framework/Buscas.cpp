// The code-field lookups of the record forms (Buscas.h).
#include "Buscas.h"

#include <utility>

#include "U_PesquisaGlobal5.h"
#include "db/data_source.h"
#include "vcl/dbctrls.h"
#include "vcl/errors.h"

namespace framework {
namespace {

// A lookup asked for by an edit that has none: a programmer's error.
std::string SemBusca(std::string_view edit) { return "No lookup on " + std::string(edit); }

}  // namespace

void Buscas::Cria(vcl::TComponent& dono, std::vector<Busca> linhas, Escrita escreve) {
  if (!escreve) escreve = [](db::TField& f, const rtl::Variant& v) { f.SetValue(v); };
  const std::size_t primeira = linhas_.size();
  for (Busca& b : linhas) {
    auto* edit = vcl::FindRequired<vcl::TWinControl>(dono, b.edit);
    if (b.botao.empty()) b.botao = "b_" + b.edit;
    auto* botao = vcl::Create<vcl::TSpeedButton>(dono, b.botao);
    botao->SetParent(edit->Parent());
    botao->SetBeside(edit);
    linhas_.push_back({std::move(b), edit, botao, escreve});
  }
  // The handlers find their row by its edit's name, since later rows may
  // move the earlier ones.
  for (std::size_t i = primeira; i < linhas_.size(); ++i) {
    const Linha& l = linhas_[i];
    const std::string nome = l.busca.edit;
    l.botao->OnClick = [this, nome](vcl::TObject*) { Pesquisa(nome); };
    if (l.busca.saida) l.edit->OnExit = [this, nome](vcl::TObject* s) { Sai(nome, s); };
    if (l.busca.f3) {
      l.edit->OnKeyDown = [this, nome](vcl::TObject*, vcl::Word& key, vcl::TShiftState) {
        if (key != vcl::VK_F3) return;
        key = 0;
        // A locked field (its button disabled) stays as it is.
        if (De(nome).botao->Enabled()) Pesquisa(nome);
      };
    }
  }
}

const Buscas::Linha& Buscas::De(std::string_view edit) const {
  for (const Linha& l : linhas_) {
    if (l.busca.edit == edit) return l;
  }
  throw vcl::EComponentError(SemBusca(edit));
}

vcl::TSpeedButton* Buscas::Botao(std::string_view edit) const { return De(edit).botao; }

void Buscas::Pesquisa(std::string_view nome) {
  const Linha& l = De(nome);
  const Busca& b = l.busca;
  if (b.pode && !b.pode()) return;
  if (b.foca && l.edit->CanFocus()) l.edit->SetFocus();
  framework::detail::TPesquisaGlobal* dialogo = b.dialogo ? b.dialogo() : F_PesquisaGlobal5;
  const rtl::Variant v =
      dialogo->Open(b.sql(), b.resultado, b.coluna, b.operador, pgStyle::pgWordSearch, b.ordem);
  if (v.IsNull()) return;
  auto* ligado = dynamic_cast<vcl::FieldBound*>(l.edit);
  db::TDataSet* dados = ligado != nullptr && ligado->DataSource() != nullptr
                            ? ligado->DataSource()->DataSet()
                            : nullptr;
  if (dados != nullptr && dados->State() == db::dsBrowse) dados->Edit();
  if (b.escolha) {
    b.escolha(v);
    return;
  }
  if (dados != nullptr) l.escreve(dados->FieldByName(ligado->DataField()), v);
  if (b.saida) b.saida(l.botao);
}

void Buscas::Sai(std::string_view nome, vcl::TObject* sender) {
  const Linha& l = De(nome);
  if (l.busca.saida) l.busca.saida(sender != nullptr ? sender : l.edit);
}

}  // namespace framework
