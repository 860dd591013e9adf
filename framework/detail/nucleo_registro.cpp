#include "detail/nucleo_registro.h"

#include <string_view>

#include "U_NAVIR.h"
#include "vcl/dbctrls.h"
#include "vcl/dbgrids.h"

namespace framework::detail {

bool TNucleoRegistro::TabelaEmEdicao() {
  db::TCustomSQLDataSet* tabela = TabelaRegistro();
  return tabela != nullptr && (tabela->State() == db::dsInsert || tabela->State() == db::dsEdit);
}

void TNucleoRegistro::LeDireitos() {
  const Direitos direitos = LeDireitosDaGeracao();
  NO_Insert = direitos.NO_Insert;
  NO_Update = direitos.NO_Update;
  NO_Delete = direitos.NO_Delete;
}

void TNucleoRegistro::Guarda(vcl::TComponent* objeto, const char* class_name, bool enabled,
                             bool read_only) {
  TSavedObject& entrada = SavedObjects[static_cast<std::size_t>(SavedObjectsCount++)];
  entrada = TSavedObject{};
  entrada.Objeto = objeto;
  entrada.Classe = class_name;
  entrada.Enabled = enabled;
  entrada.ReadOnly = read_only;
}

void TNucleoRegistro::DesfazSomenteLeitura() {
  vcl::TForm& form = FormularioRegistro();
  for (int i = 0; i < SavedObjectsCount; ++i) {
    TSavedObject& entrada = SavedObjects[static_cast<std::size_t>(i)];
    if (i == 0) {
      form.OnShow = std::move(entrada.OnShow);
      entrada.OnShow = nullptr;
      continue;
    }
    vcl::TComponent* objeto = entrada.Objeto.Get();
    if (objeto == nullptr) continue;
    if (entrada.Classe == "TSpeedButton") {
      static_cast<vcl::TSpeedButton*>(objeto)->SetEnabled(entrada.Enabled);
    } else if (entrada.Classe == "TMenuItem") {
      static_cast<vcl::TMenuItem*>(objeto)->SetEnabled(entrada.Enabled);
    } else if (entrada.Classe == "TDBGrid") {
      static_cast<vcl::TDBGrid*>(objeto)->SetReadOnly(entrada.ReadOnly);
    }
  }
  SavedObjectsCount = 0;
  SaveObjectsNow = false;
}

void TNucleoRegistro::EditaModal() {
  try {
    FormularioRegistro().ShowModal();
  } catch (...) {
    if (TabelaEmEdicao()) TabelaRegistro()->Cancel();
    throw;
  }
  if (TabelaEmEdicao()) TabelaRegistro()->Cancel();
}

void TNucleoRegistro::AbreNovo() {
  LeDireitos();
  DesfazSomenteLeitura();
  Novo();
  EditaModal();
}

void TNucleoRegistro::AbreAlteracao() {
  LeDireitos();
  DesfazSomenteLeitura();
  SaveObjectsNow = NO_Update;
  Altera();
  EditaModal();
}

void TNucleoRegistro::AbreConsulta(vcl::TSpeedButton* grava, vcl::TSpeedButton* novo,
                                   vcl::TMenuItem* grava1, vcl::TMenuItem* novo1) {
  const bool grava_antes = grava->Enabled(), novo_antes = novo->Enabled();
  const bool grava1_antes = grava1->Enabled(), novo1_antes = novo1->Enabled();
  grava->SetEnabled(false);
  novo->SetEnabled(false);
  grava1->SetEnabled(false);
  novo1->SetEnabled(false);
  auto restaura = [&] {
    grava->SetEnabled(grava_antes);
    novo->SetEnabled(novo_antes);
    grava1->SetEnabled(grava1_antes);
    novo1->SetEnabled(novo1_antes);
  };
  try {
    FormularioRegistro().ShowModal();
  } catch (...) {
    restaura();
    throw;
  }
  restaura();
}

void TNucleoRegistro::AplicaEmTransacao(int Operacao, bool com_commit,
                                        const std::function<void()>& altera,
                                        const std::function<void()>& desfaz) {
  db::TCustomConnection& banco = ConexaoRegistro();
  if (!banco.InTransaction()) banco.StartTransaction();
  try {
    altera();
    TabelaRegistro()->ApplyUpdates();
    if (com_commit && OnCommit) OnCommit(Operacao);
    if (banco.InTransaction()) banco.Commit();
  } catch (...) {
    if (banco.InTransaction()) banco.Rollback();
    desfaz();
    throw;
  }
  TabelaRegistro()->CommitUpdates();
}

void TNucleoRegistro::GravaEmTransacao(bool com_commit) {
  AplicaEmTransacao(
      0, com_commit,
      [this] {
        // A row already posted by the caller or a descendant goes as it is.
        if (TabelaEmEdicao()) TabelaRegistro()->Post();
      },
      [this] { TabelaRegistro()->Edit(); });
}

void TNucleoRegistro::ExcluiEmTransacao(bool com_commit) {
  AplicaEmTransacao(
      1, com_commit, [this] { TabelaRegistro()->Delete(); }, [this] { Cancela(); });
}

void TNucleoRegistro::ExecutaOnExitNucleo() {
  vcl::TForm& form = FormularioRegistro();
  vcl::TWinControl* ativo = form.ActiveControl();
  if (ativo == nullptr) return;
  auto* edit = dynamic_cast<vcl::TDBEdit*>(ativo);
  if (edit == nullptr) {
    form.SetActiveControl(nullptr);
    if (ativo->CanFocus()) ativo->SetFocus();
    return;
  }
  vcl::ComponentRef<vcl::TDBEdit> ref(edit);
  vcl::TNotifyEvent handler = std::move(edit->OnExit);
  edit->OnExit = nullptr;
  auto reativa = [&] {
    vcl::TDBEdit* vivo = ref.Get();
    if (vivo == nullptr) return;
    vivo->OnExit = handler;
    if (vivo->CanFocus()) vivo->SetFocus();
  };
  try {
    form.SetActiveControl(nullptr);
    if (handler) handler(edit);
  } catch (...) {
    reativa();
    throw;
  }
  reativa();
}

void TNucleoRegistro::GravaENovo() {
  ExecutaOnExitNucleo();
  Grava();
  Novo();
  vcl::TForm& form = FormularioRegistro();
  if (form.OnShow) form.OnShow(&form);
}

void TNucleoRegistro::GravaEFecha() {
  ExecutaOnExitNucleo();
  Grava();
  FormularioRegistro().Close();
}

void TNucleoRegistro::PerguntaAoFechar(vcl::TCloseAction& Action,
                                       const std::function<bool()>& alterado,
                                       const std::function<int()>& pergunta) {
  db::TCustomSQLDataSet* tabela = TabelaRegistro();
  if (tabela == nullptr || NO_Update) return;
  if (TabelaEmEdicao()) ExecutaOnExitNucleo();
  if (!tabela->CachedUpdates()) return;
  if (!tabela->UpdatesPending() && !alterado()) return;
  const int resposta = pergunta();
  if (resposta == vcl::mrYes) {
    Grava();
  } else if (resposta == vcl::mrNo) {
    Cancela();
  } else {
    Action = vcl::TCloseAction::caNone;
  }
}

void TNucleoRegistro::AtivaSomenteLeitura(vcl::TSpeedButton* sair, vcl::TMenuItem* sair1) {
  if (!SaveObjectsNow) return;
  vcl::TForm& form = FormularioRegistro();
  if (!form.Visible()) form.SetVisible(true);
  SavedObjects[0] = TSavedObject{};
  SavedObjects[0].OnShow = std::move(form.OnShow);
  form.OnShow = nullptr;
  SavedObjectsCount = 1;
  for (int i = 0; i < form.ComponentCount() && SavedObjectsCount <= kMaxSavedObjects; ++i) {
    vcl::TComponent* componente = form.Components(i);
    if (auto* botao = dynamic_cast<vcl::TSpeedButton*>(componente)) {
      if (botao == sair) continue;
      Guarda(botao, "TSpeedButton", botao->Enabled(), false);
      botao->SetEnabled(false);
    } else if (auto* item = dynamic_cast<vcl::TMenuItem*>(componente)) {
      if (item == sair1) continue;
      Guarda(item, "TMenuItem", item->Enabled(), false);
      item->SetEnabled(false);
    } else if (std::string_view(componente->ClassName()) == "TDBGrid") {
      auto* grid = static_cast<vcl::TDBGrid*>(componente);
      Guarda(grid, "TDBGrid", grid->Enabled(), grid->ReadOnly());
      grid->SetReadOnly(true);
    }
  }
  SaveObjectsNow = false;
}

void TNucleoRegistro::CriaGanchos() {
  OnCommit = [](int) {};
  OnCancel = [] {};
  FirstTabField = FormularioRegistro().ActiveControl();
}

void TNucleoRegistro::FocaPrimeiroCampo() {
  if (FirstTabField != nullptr && FirstTabField->CanFocus()) FirstTabField->SetFocus();
}

}  // namespace framework::detail
