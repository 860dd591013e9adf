// The code-field lookups of the record forms (Buscas.h).
#include "Buscas.h"

#include <algorithm>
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
  // Each row below stores a copy of `escreve`, so an empty one is replaced once here and Pesquisa
  // can call it unchecked.
  if (!escreve) escreve = [](db::TField& f, const rtl::Variant& v) { f.SetValue(v); };
  // Rows of an earlier Cria are already bound; the binding loop starts here so that only the new
  // ones are touched.
  const std::size_t primeira = linhas_.size();
  std::vector<vcl::TcxGridDBTableView*> vistas;
  for (Busca& b : linhas) {
    if (!b.vista.empty()) {
      auto* vista = vcl::FindRequired<vcl::TcxGridDBTableView>(dono, b.vista);
      vcl::TcxGridDBColumn* coluna = vista->GetColumnByFieldName(b.edit);
      if (coluna == nullptr) {
        throw vcl::EComponentError(
            vcl::text::ComponentMissing(dono.ClassName(), dono.Name(), b.vista + "." + b.edit));
      }
      // Each view is kept once however many of its columns have rows; otherwise its key handler
      // would be wrapped once per column.
      if (std::find(vistas.begin(), vistas.end(), vista) == vistas.end()) vistas.push_back(vista);
      // Built before the push: the braces evaluate left to right, so `b` is already moved from
      // when the key's place is reached. View "Itens" with field "CODIGO" gives "Itens.CODIGO".
      std::string chave = b.vista + "." + b.edit;
      linhas_.push_back({std::move(b), std::move(chave), nullptr, nullptr, vista, coluna, escreve});
      continue;
    }
    auto* edit = vcl::FindRequired<vcl::TWinControl>(dono, b.edit);
    if (b.botao.empty()) b.botao = "b_" + b.edit;
    auto* botao = vcl::Create<vcl::TSpeedButton>(dono, b.botao);
    botao->SetParent(edit->Parent());
    botao->SetBeside(edit);
    std::string chave = b.edit;
    linhas_.push_back({std::move(b), std::move(chave), edit, botao, nullptr, nullptr, escreve});
  }
  // The handlers find their row by its name, since later rows may move the
  // earlier ones.
  for (std::size_t i = primeira; i < linhas_.size(); ++i) {
    const Linha& l = linhas_[i];
    if (l.vista != nullptr) {
      LigaCelula(l);
      continue;
    }
    const std::string nome = l.chave;
    l.botao->OnClick = [this, nome](vcl::TObject*) { Pesquisa(nome); };
    // Assigned only when the row has an exit, so that an edit without one keeps the handler it
    // had.
    if (l.busca.saida) l.edit->OnExit = [this, nome](vcl::TObject* s) { Sai(nome, s); };
    if (l.busca.f3) {
      l.edit->OnKeyDown = [this, nome](vcl::TObject*, vcl::Word& key, vcl::TShiftState) {
        if (key != vcl::VK_F3) return;
        // Cleared before the button is looked at, so a locked field swallows F3 as well.
        key = 0;
        // A locked field (its button disabled) stays as it is.
        if (De(nome).botao->Enabled()) Pesquisa(nome);
      };
    }
  }
  for (vcl::TcxGridDBTableView* vista : vistas) {
    vcl::TcxGridDBTableView& v = *vista;
    // The capture takes the old handler out before the new one is assigned. A second Cria on the
    // same view therefore chains: the newest handler tries F3 over all rows, then passes other
    // keys down.
    v.OnKeyDown = [this, &v, antes = std::move(v.OnKeyDown)](vcl::TObject* s, vcl::Word& key,
                                                             vcl::TShiftState shift) {
      if (F3(v, key)) return;
      if (antes) antes(s, key, shift);
    };
  }
}

// Turns the column's editor into a button editor and binds it by row name, never by the reference
// `l`, which dies when `linhas_` grows.
void Buscas::LigaCelula(const Linha& l) {
  const std::string nome = l.chave;
  vcl::TcxColumnProperties& p = l.coluna->Properties();
  p.SetKind(vcl::TcxEditKind::ButtonEdit);
  p.OnButtonClick = [this, nome](vcl::TObject*, int) { Pesquisa(nome); };
  if (l.busca.saida) p.OnChange = [this, nome](vcl::TObject* s) { Sai(nome, s); };
}

bool Buscas::F3(vcl::TcxGridDBTableView& vista, vcl::Word& key) {
  vcl::TcxGridDBColumn* c = vista.FocusedColumn();
  if (key != vcl::VK_F3 || c == nullptr) return false;
  const auto l = std::find_if(linhas_.begin(), linhas_.end(), [&](const Linha& x) {
    return x.vista == &vista && x.coluna == c && x.busca.f3;
  });
  // False hands the key on to the view's earlier handler; from here down the key counts as used,
  // even if the cell turns out locked or no record is focused.
  if (l == linhas_.end()) return false;
  key = 0;
  // On the record being inserted (the new-item row, no row of the view yet)
  // the button acts on it; a locked cell (its button disabled) stays.
  db::TDataSet* dados = vista.DataSet();
  if (dados != nullptr && dados->State() == db::dsInsert) {
    if (vista.CanEdit(c, false) && c->Properties().ButtonEnabled()) Pesquisa(l->chave);
  } else if (vista.FocusedRecordIndex() >= 0) {
    vista.UserButtonClick(vista.FocusedRecordIndex(), c);
  }
  return true;
}

// Linear search in which the first row with the key wins. The reference holds only until Cria adds
// rows, which is why handlers keep the name and look it up at each event.
const Buscas::Linha& Buscas::De(std::string_view edit) const {
  for (const Linha& l : linhas_) {
    if (l.chave == edit) return l;
  }
  throw vcl::EComponentError(SemBusca(edit));
}

vcl::TSpeedButton* Buscas::Botao(std::string_view edit) const { return De(edit).botao; }

// Runs one search from guard to exit. `l` and `b` refer into `linhas_` throughout, the dialog
// included, so no hook of the row may call Cria meanwhile.
void Buscas::Pesquisa(std::string_view nome) {
  const Linha& l = De(nome);
  const Busca& b = l.busca;
  if (b.pode && !b.pode()) return;
  // A cell's row has no edit and skips this. Moving the focus may run the exit of the control
  // being left, so it comes before the statement and its values are read.
  if (l.edit != nullptr && b.foca && l.edit->CanFocus()) l.edit->SetFocus();
  framework::detail::TPesquisaGlobal* dialogo = b.dialogo ? b.dialogo() : F_PesquisaGlobal5;
  // The statement first: building it may read what its values name.
  const std::string sql = b.sql();
  db::TParams valores;
  if (b.valores) {
    for (const auto& [param, valor] : b.valores()) {
      valores.CreateParam(db::ftUnknown, param, db::ptInput).SetValue(valor);
    }
  }
  const rtl::Variant v = dialogo->Open(sql, valores, b.resultado, b.coluna, b.operador,
                                       pgStyle::pgWordSearch, b.ordem);
  // A Null result means nothing was chosen: the dataset is not put into edit and neither hook
  // runs.
  if (v.IsNull()) return;
  db::TDataSet* dados = nullptr;
  std::string campo = b.destino;
  if (l.vista != nullptr) {
    dados = l.vista->DataSet();
    // A `destino` given by the row wins over the bound field, here and for an edit below.
    if (campo.empty()) campo = l.coluna->FieldName();
  } else if (auto* ligado = dynamic_cast<vcl::FieldBound*>(l.edit);
             ligado != nullptr && ligado->DataSource() != nullptr) {
    dados = ligado->DataSource()->DataSet();
    if (campo.empty()) campo = ligado->DataField();
  }
  // Only a browsing dataset is switched; one already inserting or editing keeps its state. Done
  // before `escolha`, so that the hook can write fields too.
  if (dados != nullptr && dados->State() == db::dsBrowse) dados->Edit();
  if (b.escolha) {
    b.escolha(v);
    return;
  }
  if (dados != nullptr) l.escreve(dados->FieldByName(campo), v);
  // The exit hook can tell a choice from a plain exit on an edit's row: here the sender is the
  // button, while Sai passes the edit by default. For a cell Sai's default is the view, as here.
  if (b.saida) b.saida(l.vista != nullptr ? static_cast<vcl::TObject*>(l.vista) : l.botao);
}

void Buscas::Sai(std::string_view nome, vcl::TObject* sender) {
  const Linha& l = De(nome);
  if (!l.busca.saida) return;
  if (sender == nullptr) sender = l.vista != nullptr ? static_cast<vcl::TObject*>(l.vista) : l.edit;
  l.busca.saida(sender);
}

}  // namespace framework
