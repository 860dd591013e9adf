/*
 * Builds the second generation's list form on top of the toolbar its base form supplies: buttons,
 * menu, printer, the main query and a company query. The constructor leaves both queries without a
 * connection; FormCreate binds them and reads the user's rights, so it has to run before either is
 * opened. From then on MainTable's open, post and delete events refresh the buttons through
 * Ativa_Desativa_Botoes. Except for btnSair, the buttons stay without action until a descendant
 * binds them. The printer component hands its one grid to the first generation's listing.
 */
#include "C_EntryGridXE.h"

#include "C_Single_FormXE.h"
#include "U_Global_Library.h"
#include "U_Listagem5.h"
#include "detail/registro.h"

void TdxComponentPrinter::Preview(vcl::TDBGrid& Grid, const std::string& Titulo) {
  ImprimeListagem(&Grid, nullptr, nullptr, Titulo);
}

void TdxComponentPrinter::Preview(vcl::TcxGridDBTableView& View, const std::string& Titulo) {
  // A banded view can arrive through the table-view reference, so its run-time type decides which
  // argument of ImprimeListagem it fills; the other two stay null.
  if (auto* banded = dynamic_cast<vcl::TcxGridDBBandedTableView*>(&View)) {
    ImprimeListagem(nullptr, nullptr, banded, Titulo);
  } else {
    ImprimeListagem(nullptr, &View, nullptr, Titulo);
  }
}

TCF_EntryGridXE::TCF_EntryGridXE() {
  // ToolBar1 already exists here because the base form's constructor ran first. The null handler
  // leaves every button unbound.
  auto botao = [this](std::string_view name, std::string caption, std::string hint) {
    return framework::detail::CriaBotao(*this, ToolBar1, name, std::move(caption), std::move(hint),
                                        nullptr);
  };
  auto separador = [this](std::string_view name) {
    auto* s = vcl::Create<vcl::TPanel>(*this, name);
    s->SetParent(ToolBar1);
    return s;
  };
  btnNovo = botao("btnNovo", "&Novo", "Cria um novo registro");
  btnAltera = botao("btnAltera", "&Altera", "Altera o registro corrente");
  btnExclui = botao("btnExclui", "&Exclui", "Exclui o registro corrente");
  Template_Separator2 = separador("Template_Separator2");
  btnLocaliza = botao("btnLocaliza", "&Localiza", "Localiza um registro");
  btnPesquisa = botao("btnPesquisa", "&Pesquisa", "Localiza um registro");
  // Stays hidden unless a descendant shows it, as does cxButton1 below.
  btnPesquisa->SetVisible(false);
  btnFiltro = botao("btnFiltro", "&Filtro", "Filtra os dados");
  Template_Separator3 = separador("Template_Separator3");
  btnImprime = botao("btnImprime", "&Imprime", "Imprime relatório de conferência");
  btnSair = botao("btnSair", "&Sair", "Fechar a janela");
  btnSair->OnClick = [this](vcl::TObject* s) { btnSairClick(s); };
  cxButton1 = vcl::Create<vcl::TcxButton>(*this, "cxButton1");
  cxButton1->SetParent(Panel_ToolBar);
  cxButton1->SetAlign(vcl::TAlign::alRight);
  cxButton1->SetVisible(false);

  Main_PopupMenu = vcl::Create<vcl::TPopupMenu>(*this, "Main_PopupMenu");
  auto item = [this](std::string_view name, std::string caption, std::string_view atalho = "") {
    return vcl::NewMenuItem(*this, name, Main_PopupMenu->Items(), std::move(caption), atalho);
  };
  Novo1 = item("Novo1", "&Novo", "Ins");
  Altera1 = item("Altera1", "&Altera", "Alt+Enter");
  Exclui1 = item("Exclui1", "&Exclui", "Ctrl+Del");
  N3 = item("N3", "-");
  Localizar = item("Localizar", "Localizar", "F9");
  LimparFiltro = item("LimparFiltro", "Limpar Filtro", "F10");
  N1 = item("N1", "-");
  Imprime1 = item("Imprime1", "&Imprime", "Ctrl+P");
  N2 = item("N2", "-");
  Sair1 = item("Sair1", "&Sair", "Ctrl+F4");
  PrintGrid = vcl::Create<TdxComponentPrinter>(*this, "PrintGrid");
  ImageList = vcl::Create<vcl::TComponent>(*this, "ImageList");

  // No connection is set yet, so opening the query before FormCreate has run would fail unless a
  // descendant gave it one.
  MainTable = std::make_unique<db::TFDQuery>();
  MainTable->SetName("MainTable");
  MainTable->AfterOpen = [this](db::TDataSet& ds) { MainTableAfterOpen(ds); };
  MainTable->AfterPost = [this](db::TDataSet& ds) { MainTableAfterPost(ds); };
  MainTable->AfterDelete = [this](db::TDataSet& ds) { MainTableAfterDelete(ds); };
  dsMainTable = std::make_unique<db::TDataSource>(MainTable.get());
  dsMainTable->SetName("dsMainTable");
  qryEmpresa = std::make_unique<db::TFDQuery>();
  qryEmpresa->SetName("qryEmpresa");
  // Lists the companies for which permissao_empresa returns 1. The name razao_social is reused for
  // a label with the code in front: to_char(7,'09') gives ' 07', with a place for the sign, so the
  // label starts '( 07) '. The plain name stays available as desc_empresa_faturamento.
  for (const char* linha :
       {"select codigo_empresa,", "       uf,",
        "       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social,",
        "       razao_social desc_empresa_faturamento,", "       nome_fantasia",
        "  from navir_fis.empresa", " where navir.permissao_empresa(codigo_empresa) = 1",
        " order by razao_social"}) {
    qryEmpresa->SQL().Add(linha);
  }
  dsEmpresa = std::make_unique<db::TDataSource>(qryEmpresa.get());
  dsEmpresa->SetName("dsEmpresa");
  OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
}

TCF_EntryGridXE::~TCF_EntryGridXE() = default;

// A descendant that overrides this or replaces OnCreate must still call it, or the queries stay
// unbound and the three not flags stay false, which means no restriction.
void TCF_EntryGridXE::FormCreate(vcl::TObject*) {
  db::TFDConnection* conexao = GlobalLibrary().DBXConnection.get();
  for (db::TFDQuery* q : {MainTable.get(), qryEmpresa.get()}) {
    // A connection the descendant has already chosen is kept; only an unbound query gets
    // DBXConnection.
    if (q->GetConnection() == nullptr) q->SetConnection(conexao);
  }
  const framework::detail::Direitos direitos =
      framework::detail::LeDireitos(framework::detail::NovaConsultaXE);
  notInsert = direitos.NO_Insert;
  notUpdate = direitos.NO_Update;
  notDelete = direitos.NO_Delete;
  Localizar->SetVisible(LocalizaFiltro());
  // LimparFiltro takes its visibility from Localizar, so the two items show or hide together.
  LimparFiltro->SetVisible(Localizar->Visible());
}

void TCF_EntryGridXE::btnSairClick(vcl::TObject*) { Close(); }

void TCF_EntryGridXE::MainTableAfterOpen(db::TDataSet&) { Ativa_Desativa_Botoes(); }
void TCF_EntryGridXE::MainTableAfterPost(db::TDataSet&) { Ativa_Desativa_Botoes(); }
void TCF_EntryGridXE::MainTableAfterDelete(db::TDataSet&) { Ativa_Desativa_Botoes(); }

// Both brace lists are matched by position: insert, update, delete, then buttons before menu
// items. btnFiltro, btnLocaliza and btnSair are not passed and keep their state.
void TCF_EntryGridXE::Ativa_Desativa_Botoes() {
  framework::detail::AtivaDesativaBotoes(
      *MainTable, {notInsert, notUpdate, notDelete},
      {btnNovo, btnAltera, btnExclui, btnImprime, Novo1, Altera1, Exclui1, Imprime1});
}

bool TCF_EntryGridXE::LocalizaFiltro() { return framework::detail::LocalizaFiltroXE(*this); }
