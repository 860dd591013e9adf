#include "C_DetailGrid5.h"

#include <string_view>

#include "C_Global_Form5.h"
#include "U_DataModule_Library.h"
#include "U_NAVIR.h"
#include "detail/registro.h"
#include "vcl/dbctrls.h"

namespace {

bool EmEdicao(const db::TQuery* query) {
  return query != nullptr && (query->State() == db::dsInsert || query->State() == db::dsEdit);
}

}  // namespace

TF_DetailGrid5::TF_DetailGrid5() {
  PopupMenu1 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu1");
  Novo1 = vcl::NewMenuItem(*this, "Novo1", PopupMenu1->Items(), "&Novo", "Ins");
  Grava1 = vcl::NewMenuItem(*this, "Grava1", PopupMenu1->Items(), "&Grava", "Ctrl+S");
  N1 = vcl::NewMenuItem(*this, "N1", PopupMenu1->Items(), "-");
  Sair1 = vcl::NewMenuItem(*this, "Sair1", PopupMenu1->Items(), "&Sair", "Esc");
  Novo1->OnClick = [this](vcl::TObject* sender) { Novo1Click(sender); };
  Grava1->OnClick = [this](vcl::TObject* sender) { Grava1Click(sender); };
  Sair1->OnClick = [this](vcl::TObject* sender) { Sair1Click(sender); };
  PopupMenu2 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu2");
  Adiciona1 = vcl::NewMenuItem(*this, "Adiciona1", PopupMenu2->Items(), "&Adiciona", "Ins");
  Modifica1 = vcl::NewMenuItem(*this, "Modifica1", PopupMenu2->Items(), "&Modifica", "Enter");
  Exclui1 = vcl::NewMenuItem(*this, "Exclui1", PopupMenu2->Items(), "&Exclui", "Ctrl+Del");
  SetPopupMenu(PopupMenu1);

  const TBarraFerramentas barra = CriaBarraFerramentas(*this, this);
  Panel_ToolBar = barra.Panel_ToolBar;
  Panel_TopToolBar = barra.Panel_TopToolBar;
  ToolBar1 = barra.ToolBar1;
  Bevel_Panel = barra.Bevel_Panel;
  auto botao = [this](std::string_view name, std::string caption, std::string hint,
                      void (TF_DetailGrid5::*handler)(vcl::TObject*)) {
    return framework::detail::CriaBotao(
        *this, ToolBar1, name, std::move(caption), std::move(hint),
        [this, handler](vcl::TObject* sender) { (this->*handler)(sender); });
  };
  B_Novo = botao("B_Novo", "&Novo", "Gravar e inserir um registro", &TF_DetailGrid5::B_NovoClick);
  Template_Separator1 = vcl::Create<vcl::TPanel>(*this, "Template_Separator1");
  Template_Separator1->SetParent(ToolBar1);
  B_Grava = botao("B_Grava", "&Grava", "Gravar e fechar a tela", &TF_DetailGrid5::B_GravaClick);
  Template_Separator2 = vcl::Create<vcl::TPanel>(*this, "Template_Separator2");
  Template_Separator2->SetParent(ToolBar1);
  B_Sair = botao("B_Sair", "&Sair", "Fechar a janela", &TF_DetailGrid5::B_SairClick);

  siLang_F_DetailGrid5 = vcl::Create<i18n::TsiLang>(*this, "siLang_F_DetailGrid5");
  for (const char* name : {"B_Novo", "Novo1"}) {
    siLang_F_DetailGrid5->AddProperty(name, "Caption", {"&Novo", "&Nuevo", "&New"});
  }
  for (const char* name : {"B_Sair", "Sair1"}) {
    siLang_F_DetailGrid5->AddProperty(name, "Caption", {"&Sair", "&Salir", "E&xit"});
  }
  siLang_F_DetailGrid5->AddProperty("Exclui1", "Caption", {"&Exclui", "&Borra", "&Delete"});
  siLang_F_DetailGrid5->AddProperty("Adiciona1", "Caption", {"&Adiciona", "&Añade", "&Adds"});
  siLang_F_DetailGrid5->AddString(
      "IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
  siLang_F_DetailGrid5->AddString("IDS_1", {"Dados alterados. Deseja gravar o registro?",
                                            "Desea gravar el registro?", "Do you save record?"});
  framework::detail::AdicionaTextosDialogos(*siLang_F_DetailGrid5);
  if (DataModule_Library != nullptr) {
    siLang_F_DetailGrid5->SetLangDispatcher(DataModule_Library->siLangDispatcher_Main);
  }

  SetKeyPreview(true);
  OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
  OnShow = [this](vcl::TObject* sender) { FormShow(sender); };
  OnActivate = [this](vcl::TObject* sender) { FormActivate(sender); };
  OnClose = [this](vcl::TObject* sender, vcl::TCloseAction& action) { FormClose(sender, action); };
  OnKeyPress = [this](vcl::TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
}

void TF_DetailGrid5::LeDireitos() {
  const framework::detail::Direitos direitos = framework::detail::LeDireitos();
  NO_Insert = direitos.NO_Insert;
  NO_Update = direitos.NO_Update;
  NO_Delete = direitos.NO_Delete;
}

void TF_DetailGrid5::Guarda(vcl::TComponent* objeto, const char* class_name, bool enabled,
                            bool read_only) {
  TSavedObject& entrada = SavedObjects[static_cast<std::size_t>(SavedObjectsCount++)];
  entrada = TSavedObject{};
  entrada.Objeto = objeto;
  entrada.Classe = class_name;
  entrada.Enabled = enabled;
  entrada.ReadOnly = read_only;
}

void TF_DetailGrid5::DesfazSomenteLeitura() {
  for (int i = 0; i < SavedObjectsCount; ++i) {
    TSavedObject& entrada = SavedObjects[static_cast<std::size_t>(i)];
    if (i == 0) {
      OnShow = std::move(entrada.OnShow);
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

void TF_DetailGrid5::EditaModal() {
  try {
    ShowModal();
  } catch (...) {
    if (EmEdicao(MainTable)) MainTable->Cancel();
    throw;
  }
  if (EmEdicao(MainTable)) MainTable->Cancel();
}

void TF_DetailGrid5::NovoRegistro(db::TQuery& MTable) {
  MainTable = &MTable;
  LeDireitos();
  DesfazSomenteLeitura();
  Novo();
  EditaModal();
}

void TF_DetailGrid5::AlteraRegistro(db::TQuery& MTable) {
  MainTable = &MTable;
  LeDireitos();
  DesfazSomenteLeitura();
  SaveObjectsNow = NO_Update;
  Altera();
  EditaModal();
}

void TF_DetailGrid5::ConsultaRegistro(db::TQuery& MTable) {
  MainTable = &MTable;
  const bool grava = B_Grava->Enabled(), novo = B_Novo->Enabled();
  const bool grava1 = Grava1->Enabled(), novo1 = Novo1->Enabled();
  B_Grava->SetEnabled(false);
  B_Novo->SetEnabled(false);
  Grava1->SetEnabled(false);
  Novo1->SetEnabled(false);
  auto restaura = [&] {
    B_Grava->SetEnabled(grava);
    B_Novo->SetEnabled(novo);
    Grava1->SetEnabled(grava1);
    Novo1->SetEnabled(novo1);
  };
  try {
    ShowModal();
  } catch (...) {
    restaura();
    throw;
  }
  restaura();
}

void TF_DetailGrid5::ExcluiRegistro(db::TQuery& MTable, bool Pergunta, int Retorno) {
  if (Pergunta) {
    Retorno = MessageDlg(siLang_F_DetailGrid5->GetTextOrDefault("IDS_0"),
                         vcl::TMsgDlgType::mtConfirmation, vcl::mbYesNo);
  }
  if (Retorno != vcl::mrYes) return;
  MainTable = &MTable;
  AplicaEmTransacao(
      1, [this] { MainTable->Delete(); }, [this] { Cancela(); });
}

void TF_DetailGrid5::AplicaEmTransacao(int Operacao, const std::function<void()>& Altera,
                                       const std::function<void()>& Desfaz) {
  db::TDatabase& banco = MainTable->Database();
  if (!banco.InTransaction()) banco.StartTransaction();
  try {
    Altera();
    MainTable->ApplyUpdates();
    if (OnCommit) OnCommit(Operacao);
    if (banco.InTransaction()) banco.Commit();
  } catch (...) {
    if (banco.InTransaction()) banco.Rollback();
    Desfaz();
    throw;
  }
  MainTable->CommitUpdates();
}

void TF_DetailGrid5::Novo() { MainTable->Append(); }

void TF_DetailGrid5::Altera() { MainTable->Edit(); }

void TF_DetailGrid5::Grava() {
  AplicaEmTransacao(
      0,
      [this] {
        // A row already posted by the caller or a descendant goes as it is.
        if (EmEdicao(MainTable)) MainTable->Post();
      },
      [this] { MainTable->Edit(); });
}

void TF_DetailGrid5::Cancela() { MainTable->CancelUpdates(); }

void TF_DetailGrid5::ExecutaOnExit() {
  vcl::TWinControl* ativo = ActiveControl();
  if (ativo == nullptr) return;
  auto* edit = dynamic_cast<vcl::TDBEdit*>(ativo);
  if (edit == nullptr) {
    SetActiveControl(nullptr);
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
    SetActiveControl(nullptr);
    if (handler) handler(edit);
  } catch (...) {
    reativa();
    throw;
  }
  reativa();
}

int TF_DetailGrid5::MessageDlg(const std::string& msg, vcl::TMsgDlgType type,
                               vcl::TMsgDlgButtons buttons) {
  return framework::detail::MessageDlgTraduzido(*siLang_F_DetailGrid5, msg, type, buttons);
}

void TF_DetailGrid5::B_NovoClick(vcl::TObject*) {
  ExecutaOnExit();
  Grava();
  Novo();
  if (OnShow) OnShow(this);
}

void TF_DetailGrid5::B_GravaClick(vcl::TObject*) {
  ExecutaOnExit();
  Grava();
  Close();
}

void TF_DetailGrid5::B_SairClick(vcl::TObject*) { Close(); }

void TF_DetailGrid5::FormShow(vcl::TObject*) {
  if (FirstTabField != nullptr && FirstTabField->CanFocus()) FirstTabField->SetFocus();
}

void TF_DetailGrid5::Sair1Click(vcl::TObject*) { B_Sair->Click(); }

void TF_DetailGrid5::Grava1Click(vcl::TObject*) { B_Grava->Click(); }

void TF_DetailGrid5::Novo1Click(vcl::TObject*) { B_Novo->Click(); }

void TF_DetailGrid5::FormKeyPress(vcl::TObject*, char32_t& Key) {
  framework::detail::TeclaEnter(*this, Key, true);
}

void TF_DetailGrid5::FormCreate(vcl::TObject*) {
  OnCommit = [](int) {};
  OnCancel = [] {};
  FirstTabField = ActiveControl();
}

void TF_DetailGrid5::CliqueTitulo(vcl::TColumn* Column) {
  framework::detail::CliqueTituloDetalhe(*Column);
}

void TF_DetailGrid5::FormClose(vcl::TObject*, vcl::TCloseAction& Action) {
  if (MainTable == nullptr || NO_Update) return;
  if (EmEdicao(MainTable)) ExecutaOnExit();
  if (!MainTable->CachedUpdates()) return;
  if (!MainTable->UpdatesPending() && !RegistroAlterado(MainTable)) return;
  const int resposta = MessageDlg(siLang_F_DetailGrid5->GetTextOrDefault("IDS_1"),
                                  vcl::TMsgDlgType::mtConfirmation, vcl::mbYesNoCancel);
  if (resposta == vcl::mrYes) {
    Grava();
  } else if (resposta == vcl::mrNo) {
    Cancela();
  } else {
    Action = vcl::TCloseAction::caNone;
  }
}

void TF_DetailGrid5::FormActivate(vcl::TObject*) {
  if (!SaveObjectsNow) return;
  if (!Visible()) SetVisible(true);
  SavedObjects[0] = TSavedObject{};
  SavedObjects[0].OnShow = std::move(OnShow);
  OnShow = nullptr;
  SavedObjectsCount = 1;
  for (int i = 0; i < ComponentCount() && SavedObjectsCount <= kMaxSavedObjects; ++i) {
    vcl::TComponent* componente = Components(i);
    if (auto* botao = dynamic_cast<vcl::TSpeedButton*>(componente)) {
      if (botao == B_Sair) continue;
      Guarda(botao, "TSpeedButton", botao->Enabled(), false);
      botao->SetEnabled(false);
    } else if (auto* item = dynamic_cast<vcl::TMenuItem*>(componente)) {
      if (item == Sair1) continue;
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
