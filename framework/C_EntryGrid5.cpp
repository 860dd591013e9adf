/*
 * Builds the toolbar, menu, translations and two queries of a list form, then keeps its buttons in
 * step with the user's rights and MainTable's rows. Showing the form opens the criteria set, reads
 * the rights and opens MainTable, whose open, post and delete events end in Ativa_Desativa_Botoes.
 * Menu items click the matching button, so a descendant binds an action in one place. Creating,
 * altering and deleting do nothing until a descendant supplies them. A filter run copies the kept
 * criteria into the dialog and, once confirmed, copies them back for the next run.
 */
#include "C_EntryGrid5.h"

#include <string_view>
#include <vector>

#include "C_FiltroGlobal2.h"
#include "C_Global_Form5.h"
#include "U_DataModule_Library.h"
#include "U_Listagem5.h"
#include "detail/consulta.h"
#include "detail/registro.h"

namespace {

// One run of the filter dialog, created owned by the list and freed with
// this object.
class FiltroGlobal2 : public TF_EntryGrid5::TFiltroLista {
 public:
  explicit FiltroGlobal2(TF_EntryGrid5& lista)
      : form_(vcl::Create<TF_FiltroGlobal2>(lista, "F_FiltroGlobal2")) {}
  // The dialog goes with this object, so a reference taken from Criterios must not be used after
  // it.
  ~FiltroGlobal2() override { form_->Free(); }
  db::TQuery& Criterios() override { return *form_->Q_Criterio; }
  void Filtro(db::TQuery& MTable) override { form_->Filtro(MTable); }
  bool OK() const override { return form_->OK; }

 private:
  TF_FiltroGlobal2* form_;
};

}  // namespace

TF_EntryGrid5::TF_EntryGrid5() {
  PopupMenu1 = vcl::Create<vcl::TPopupMenu>(*this, "PopupMenu1");
  vcl::TMenuItem& itens = PopupMenu1->Items();
  Novo1 = vcl::NewMenuItem(*this, "Novo1", itens, "&Novo", "Ins");
  Altera1 = vcl::NewMenuItem(*this, "Altera1", itens, "&Altera", "Alt+Enter");
  Exclui1 = vcl::NewMenuItem(*this, "Exclui1", itens, "&Exclui", "Ctrl+Del");
  N1 = vcl::NewMenuItem(*this, "N1", itens, "-");
  Filtro1 = vcl::NewMenuItem(*this, "Filtro1", itens, "&Filtro", "Ctrl+F");
  Imprime1 = vcl::NewMenuItem(*this, "Imprime1", itens, "&Imprime", "Ctrl+P");
  N2 = vcl::NewMenuItem(*this, "N2", itens, "-");
  Sair1 = vcl::NewMenuItem(*this, "Sair1", itens, "&Sair", "Alt+F4");
  // The member pointers name virtual methods, so the call reaches a descendant's override. The
  // separators N1 and N2 get no handler.
  auto item = [this](vcl::TMenuItem* menu_item, void (TF_EntryGrid5::*handler)(vcl::TObject*)) {
    menu_item->OnClick = [this, handler](vcl::TObject* sender) { (this->*handler)(sender); };
  };
  item(Novo1, &TF_EntryGrid5::Novo1Click);
  item(Altera1, &TF_EntryGrid5::Altera1Click);
  item(Exclui1, &TF_EntryGrid5::Exclui1Click);
  item(Filtro1, &TF_EntryGrid5::Filtro1Click);
  item(Imprime1, &TF_EntryGrid5::Imprime1Click);
  item(Sair1, &TF_EntryGrid5::Sair1Click);
  SetPopupMenu(PopupMenu1);

  Template_Panel1 = vcl::Create<vcl::TPanel>(*this, "Template_Panel1");
  Template_Panel1->SetParent(this);
  Template_Panel1->SetAlign(vcl::TAlign::alTop);
  const TBarraFerramentas barra = CriaBarraFerramentas(*this, Template_Panel1);
  Panel_ToolBar = barra.Panel_ToolBar;
  Panel_TopToolBar = barra.Panel_TopToolBar;
  ToolBar1 = barra.ToolBar1;
  Bevel_Panel = barra.Bevel_Panel;
  // A null handler leaves on_click empty, so the button does nothing until a descendant assigns
  // its OnClick.
  auto botao = [this](std::string_view name, std::string caption, std::string hint,
                      void (TF_EntryGrid5::*handler)(vcl::TObject*)) {
    vcl::TNotifyEvent on_click;
    if (handler != nullptr) {
      on_click = [this, handler](vcl::TObject* sender) { (this->*handler)(sender); };
    }
    return framework::detail::CriaBotao(*this, ToolBar1, name, std::move(caption), std::move(hint),
                                        std::move(on_click));
  };
  auto separador = [this](std::string_view name) {
    auto* s = vcl::Create<vcl::TPanel>(*this, name);
    s->SetParent(ToolBar1);
    return s;
  };
  // No handler here: the descendant must bind B_Novo, and Novo1 then works too because it clicks
  // this button.
  B_Novo = botao("B_Novo", "&Novo", "Cria um novo registro", nullptr);
  B_Altera =
      botao("B_Altera", "&Altera", "Altera o registro corrente", &TF_EntryGrid5::B_AlteraClick);
  B_Exclui =
      botao("B_Exclui", "&Exclui", "Exclui o registro corrente", &TF_EntryGrid5::B_ExcluiClick);
  Template_Separator1 = separador("Template_Separator1");
  B_Localiza =
      botao("B_Localiza", "&Localiza", "Localiza um registro", &TF_EntryGrid5::B_LocalizaClick);
  B_Pesquisa_Principal = botao("B_Pesquisa_Principal", "&Pesquisa", "", nullptr);
  B_Pesquisa_Principal->SetVisible(false);
  B_Filtro = botao("B_Filtro", "&Filtro", "Filtra os dados", &TF_EntryGrid5::B_FiltroClick);
  Template_Separator2 = separador("Template_Separator2");
  B_Print = botao("B_Print", "&Imprime", "Imprime relatório de conferência",
                  &TF_EntryGrid5::B_PrintClick);
  Template_Separator3 = separador("Template_Separator3");
  B_Sair = botao("B_Sair", "&Sair", "Fechar a janela", &TF_EntryGrid5::B_SairClick);

  // MainTable and DS_MainTable keep raw pointers to the object created before them. The header
  // declares the three in this same order, so they are destroyed in reverse and no pointer
  // outlives its target; keep that order when moving the members.
  UPD_MainTable = std::make_unique<db::TUpdateSQL>();
  UPD_MainTable->SetName("UPD_MainTable");
  MainTable = std::make_unique<db::TQuery>();
  MainTable->SetName("MainTable");
  MainTable->SetDatabaseName(framework::detail::kDataBase);
  MainTable->SetCachedUpdates(true);
  MainTable->SetUpdateObject(UPD_MainTable.get());
  MainTable->AfterOpen = [this](db::TDataSet& ds) { MainTableAfterOpen(ds); };
  MainTable->AfterPost = [this](db::TDataSet& ds) { MainTableAfterPost(ds); };
  MainTable->AfterDelete = [this](db::TDataSet& ds) { MainTableAfterDelete(ds); };
  DS_MainTable = std::make_unique<db::TDataSource>(MainTable.get());
  DS_MainTable->SetName("DS_MainTable");

  Upd_Criterio = std::make_unique<db::TUpdateSQL>();
  Upd_Criterio->SetName("Upd_Criterio");
  // Each statement is only an SQL comment. They give the criteria query an update object that lets
  // its rows be edited while no statement here could change a table; the rows live in the cached
  // updates.
  Upd_Criterio->ModifySQL().Add("/* inserido para permitir alterar */");
  Upd_Criterio->InsertSQL().Add("/* inserido para permitir inserir */");
  Upd_Criterio->DeleteSQL().Add("/* inserido para permitir excluir */");
  Q_Criterio_Filtro2 = std::make_unique<db::TQuery>();
  Q_Criterio_Filtro2->SetName("Q_Criterio_Filtro2");
  Q_Criterio_Filtro2->SetDatabaseName("Data_base");
  Q_Criterio_Filtro2->SetCachedUpdates(true);
  Q_Criterio_Filtro2->SetUpdateObject(Upd_Criterio.get());
  Q_Criterio_Filtro2->SQL().Add(CriteriosSQL());

  siLang_F_EntryGrid5 = vcl::Create<i18n::TsiLang>(*this, "siLang_F_EntryGrid5");
  struct Legenda {
    const char* botao;
    const char* item;
    std::vector<std::string> textos;
  };
  // One row captions a button and its menu item together, in the order Portuguese, Spanish,
  // English. B_Localiza has no menu item, hence the null that the loop below tests.
  const Legenda legendas[] = {
      {"B_Novo", "Novo1", {"&Novo", "&Nuevo", "&New"}},
      {"B_Altera", "Altera1", {"&Altera", "&Edita", "&Edit"}},
      {"B_Exclui", "Exclui1", {"&Exclui", "&Borra", "&Delete"}},
      {"B_Localiza", nullptr, {"&Localiza", "En&contra", "&Find"}},
      {"B_Filtro", "Filtro1", {"&Filtro", "&Filtro", "&Filter"}},
      {"B_Print", "Imprime1", {"&Imprime", "&Imprime", "&Print"}},
      {"B_Sair", "Sair1", {"&Sair", "&Salir", "E&xit"}},
  };
  for (const Legenda& l : legendas) {
    siLang_F_EntryGrid5->AddProperty(l.botao, "Caption", l.textos);
    if (l.item != nullptr) siLang_F_EntryGrid5->AddProperty(l.item, "Caption", l.textos);
  }
  siLang_F_EntryGrid5->AddString("IDS_0", {"Listagem ", "Listado", "Report"});
  framework::detail::AdicionaTextosDialogos(*siLang_F_EntryGrid5);
  // The form can be built without the library data module; it then simply gets no language
  // dispatcher.
  if (DataModule_Library != nullptr) {
    siLang_F_EntryGrid5->SetLangDispatcher(DataModule_Library->siLangDispatcher_Main);
  }

  // With key preview the form sees a key before the focused control does, which FormKeyPress needs
  // to handle Enter.
  SetKeyPreview(true);
  OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
  OnShow = [this](vcl::TObject* sender) { FormShow(sender); };
  OnClose = [this](vcl::TObject* sender, vcl::TCloseAction& action) { FormClose(sender, action); };
  OnDestroy = [this](vcl::TObject* sender) { FormDestroy(sender); };
  OnKeyPress = [this](vcl::TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
}

TF_EntryGrid5::~TF_EntryGrid5() = default;

void TF_EntryGrid5::FormCreate(vcl::TObject*) {}

// The order matters: the rights must be in the NO_ flags before MainTable opens, because its
// AfterOpen already sets the buttons from them.
void TF_EntryGrid5::FormShow(vcl::TObject*) {
  Q_Criterio_Filtro2->Open();
  // Lets waiting messages, such as painting, run before the reads that follow.
  vcl::Application().ProcessMessages();
  const framework::detail::Direitos direitos = framework::detail::LeDireitos();
  NO_Insert = direitos.NO_Insert;
  NO_Update = direitos.NO_Update;
  NO_Delete = direitos.NO_Delete;
  MainTable->Open();
  // FormClose leaves MainTable open, so on a later show Open may bring no AfterOpen; this call
  // applies the newly read rights in that case too.
  Ativa_Desativa_Botoes();
}

// The kept criteria were posted but never applied to a table, so they end with this close and the
// next show starts again from the query's own statement.
void TF_EntryGrid5::FormClose(vcl::TObject*, vcl::TCloseAction&) { Q_Criterio_Filtro2->Close(); }

void TF_EntryGrid5::FormDestroy(vcl::TObject*) { MainTable->Close(); }

void TF_EntryGrid5::FormKeyPress(vcl::TObject*, char32_t& Key) {
  framework::detail::TeclaEnter(*this, Key, false);
}

void TF_EntryGrid5::B_AlteraClick(vcl::TObject*) {}

void TF_EntryGrid5::B_ExcluiClick(vcl::TObject*) {}

// The base only takes the focus off the current control; the search itself is the descendant's.
void TF_EntryGrid5::B_LocalizaClick(vcl::TObject*) { SetActiveControl(nullptr); }

// F_FiltroGlobal2 points at the running dialog and is cleared on both ways out, before the
// unique_ptr frees the dialog, so it never dangles.
void TF_EntryGrid5::B_FiltroClick(vcl::TObject*) {
  std::unique_ptr<TFiltroLista> filtro = CriaFiltro();
  F_FiltroGlobal2 = filtro.get();
  try {
    CopiaCriterios(filtro->Criterios(), *Q_Criterio_Filtro2);
    filtro->Filtro(*MainTable);
    // The dialog's criteria replace the kept ones only after a confirmed run. A cancelled run
    // leaves the earlier set as the seed of the next one.
    if (filtro->OK()) CopiaCriterios(*Q_Criterio_Filtro2, filtro->Criterios());
  } catch (...) {
    F_FiltroGlobal2 = nullptr;
    throw;
  }
  F_FiltroGlobal2 = nullptr;
}

// At most one grid is passed on. With cxGridTV and cxGridBandTV both set and Grid null, table_view
// is taken and banded_view stays null; with none set nothing is printed.
void TF_EntryGrid5::B_PrintClick(vcl::TObject*) {
  vcl::TcxGridDBTableView* table_view = Grid == nullptr ? cxGridTV : nullptr;
  vcl::TcxGridDBBandedTableView* banded_view =
      Grid == nullptr && cxGridTV == nullptr ? cxGridBandTV : nullptr;
  if (Grid == nullptr && table_view == nullptr && banded_view == nullptr) return;
  ImprimeListagem(Grid, table_view, banded_view,
                  siLang_F_EntryGrid5->GetTextOrDefault("IDS_0") + Caption());
}

void TF_EntryGrid5::B_SairClick(vcl::TObject*) { Close(); }

// Going through the button's Click runs whatever handler the descendant put on the button, so the
// menu needs no binding of its own.
void TF_EntryGrid5::Novo1Click(vcl::TObject*) { B_Novo->Click(); }
void TF_EntryGrid5::Altera1Click(vcl::TObject*) { B_Altera->Click(); }
void TF_EntryGrid5::Exclui1Click(vcl::TObject*) { B_Exclui->Click(); }
void TF_EntryGrid5::Filtro1Click(vcl::TObject*) { B_Filtro->Click(); }
void TF_EntryGrid5::Imprime1Click(vcl::TObject*) { B_Print->Click(); }
void TF_EntryGrid5::Sair1Click(vcl::TObject*) { B_Sair->Click(); }

void TF_EntryGrid5::MainTableAfterOpen(db::TDataSet&) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterPost(db::TDataSet&) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterDelete(db::TDataSet&) { Ativa_Desativa_Botoes(); }

void TF_EntryGrid5::CliqueTitulo(vcl::TColumn* Column) {
  framework::detail::CliqueTituloLista(*Column);
}

// pGrid must not be null, but only its name is used: the view is looked up among this form's
// components. A missing name and a component of another type both give a null cast and raise
// EDatabaseError.
void TF_EntryGrid5::CliqueTituloCxGrid(vcl::TcxGridDBTableView* pGrid,
                                       vcl::TcxGridDBColumn* Column) {
  auto* view = dynamic_cast<vcl::TcxGridDBTableView*>(FindComponent(pGrid->Name()));
  if (view == nullptr) {
    throw rtl::EDatabaseError("The view " + pGrid->Name() + " is not on " + Name());
  }
  db::TCustomSQLDataSet& query = framework::detail::ConsultaDoGrid(view->DataSet(), view->Name());
  // Only soAscending sorts upwards; a column in any other state, unsorted included, gives DESC.
  const char* direcao =
      Column->SortOrder() == vcl::TcxDataSortOrder::soAscending ? " ASC" : " DESC";
  framework::detail::OrdenaSQLLista(query.SQL(),
                                    framework::detail::LinhaOrderBy(Column->FieldName(), direcao));
  // The changed statement takes effect only when the query is opened again. This is the query
  // behind the view, which need not be MainTable.
  framework::detail::Reabre(query);
}

// Both brace lists are matched by position, so keep the order insert, update, delete and buttons
// before menu items. B_Filtro, B_Localiza and B_Sair are not passed and keep their state.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
  framework::detail::AtivaDesativaBotoes(
      *MainTable, {NO_Insert, NO_Update, NO_Delete},
      {B_Novo, B_Altera, B_Exclui, B_Print, Novo1, Altera1, Exclui1, Imprime1});
}

// Origem must be open and must be another query than Destino, since closing Destino first would
// drop the rows to be copied. Origem is left at its end. Nothing is applied: the copies stay in
// Destino's cache.
void TF_EntryGrid5::CopiaCriterios(db::TQuery& Destino, db::TQuery& Origem) {
  Destino.Close();
  Destino.Open();
  Origem.First();
  while (!Origem.Eof()) {
    Destino.Append();
    // Fields are paired by position, not by name, so both sets need the same column order. The
    // shorter one sets the limit: with 4 fields in Origem and 3 in Destino, the first 3 are
    // copied.
    for (int i = 0; i < Origem.FieldCount() && i < Destino.FieldCount(); ++i) {
      Destino.Fields(i).SetValue(Origem.Fields(i).Value());
    }
    Destino.Post();
    Origem.Next();
  }
}

int TF_EntryGrid5::MessageDlg(const std::string& msg, vcl::TMsgDlgType type,
                              vcl::TMsgDlgButtons buttons) {
  return framework::detail::MessageDlgTraduzido(*siLang_F_EntryGrid5, msg, type, buttons);
}

// The dialog is created with this form as owner, so the returned object must not outlive the form.
std::unique_ptr<TF_EntryGrid5::TFiltroLista> TF_EntryGrid5::CriaFiltro() {
  return std::make_unique<FiltroGlobal2>(*this);
}

// The leading :: in the body selects the free function of U_Listagem5. Without it the name would
// find this method again and recurse without end.
void TF_EntryGrid5::ImprimeListagem(vcl::TDBGrid* grid, vcl::TcxGridDBTableView* table_view,
                                    vcl::TcxGridDBBandedTableView* banded_view,
                                    const std::string& titulo) {
  ::ImprimeListagem(grid, table_view, banded_view, titulo);
}
