/*
 * Builds and runs the dialog that edits one item of an export order. The constructor creates the
 * controls from the row tables below, in screen order, and binds them to the detail form's
 * DS_Produto, so edits land in the current row of Q_Produto. FormShow then fits the panels to the
 * company's parameters and resets the state that guards template loading. Leaving the product code
 * validates it, fills the description and, on a row being inserted, copies the product's export
 * template. The file buttons load, view or clear the item's label file.
 */
#include "U_OrdemVendaExportacaoDetalheProduto.h"

#include <filesystem>

#include "Arquivos.h"
#include "Controles.h"
#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalhe.h"
#include "U_RFichaTecnica.h"
#include "detail/comum.h"
#include "os/shell.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace {

using ordem::Consulta;
using ordem::EmEdicao;

// The shell's failure to open a file the dialog wrote.
std::string ErroAbrirArquivo(const std::string& caminho) {
  return "Não foi possível abrir o arquivo " + caminho + ".";
}

// Writes `conteudo` into `pasta` under the last component of `nome` and
// opens it with the shell; a file the shell cannot open is reported.
void GravaEAbre(const std::string& pasta, const std::string& nome, const std::string& conteudo) {
  // The path that comes back is the one opened and named in the error. The file is written before
  // the shell is tried, so it stays on disk even when opening fails.
  const std::string caminho = GravaNaPasta(pasta, nome, conteudo);
  if (!os::ShellOpen(caminho)) throw rtl::Exception(ErroAbrirArquivo(caminho));
}

}  // namespace

namespace {

using T = framework::TipoControle;

// The dialog's data controls, in chunks between the buttons that sit among
// them (component and tab order are the rows' and the buttons').
const framework::Controle kProduto[] = {
    {"PanelProduto", T::Edit, "DBEdit1", "CODIGO_PRODUTO", "Produto"},
};
// The radio group pairs a caption with the stored code: "Peso" stands for P in TIPO_UNIDADE,
// "Unidade" for U. The name combo has no items here because DBCheckBox1Click fills them from the
// order.
const framework::Controle kUnidade[] = {
    {"PanelProduto", T::Text, "DBText1", "DESC_PRODUTO"},
    {.lugar = "PanelProduto",
     .tipo = T::Radio,
     .nome = "DBRadioGroup1",
     .campo = "TIPO_UNIDADE",
     .legenda = "Tipo Unidade",
     .itens = {{"Peso", "P"}, {"Unidade", "U"}}},
    {"PanelProduto", T::Edit, "DBEdit3", "QUANTIDADE", "Quantidade"},
    {"PanelProduto", T::Check, "DBCheckBox1", "RESUMIDO", "Resumido"},
    {"PanelProduto", T::Combo, "DBComboBox1", "NOME"},
};
// Each row names the panel it sits on, so CriaValores makes both panels before it creates these
// rows.
const framework::Controle kValores[] = {
    {"PanelUnitFOB", T::Edit, "DBEdit4", "VALOR_UNITARIO_FOB", "Unitário FOB"},
    {"PanelUnitFOB", T::Edit, "DBEdit5", "VALOR_FRETE", "Frete"},
    {"Panel2", T::Edit, "DBEdit2", "VALOR_UNITARIO", "Unitário Venda"},
    {"Panel2", T::Edit, "DBEdit6", "VALOR_TOTAL", "Valor Total"},
};
// The packing texts are kept in upper case, the validity as typed.
const framework::Controle kEspecificacao[] = {
    {"grbDadosProdutos", T::Memo, "DBMemo1", "DESCRICAO_PRODUTO", "Descrição"},
    {"grbDadosProdutos", T::UpperEdit, "DBEdit7", "EMBALAGEM_PRIMARIA", "Embalagem Primária"},
    {"grbDadosProdutos", T::UpperEdit, "DBEdit8", "EMBALAGEM_SECUNDARIA", "Embalagem Secundária"},
    {"grbDadosProdutos", T::UpperEdit, "DBEdit9", "ETIQUETA_INTERNA", "Etiqueta Interna"},
    {"grbDadosProdutos", T::UpperEdit, "DBEdit10", "ETIQUETA_EXTERNA", "Etiqueta Externa"},
    {"grbDadosProdutos", T::UpperEdit, "DBEdit11", "TESTEIRA", "Testeira"},
    {"grbDadosProdutos", T::UpperEdit, "DBEdit12", "PADRAO_LIMPEZA", "Padrão Limpeza"},
    {"grbDadosProdutos", T::Edit, "DBEdit13", "VALIDADE", "Validade"},
    {"grbDadosProdutos", T::Edit, "DBEdit14", "QUANTIDADE_PECAS", "Quantidade Peças"},
    {"grbDadosProdutos", T::Edit, "DBEdit16", "TARA", "Tara"},
    {"grbDadosProdutos", T::Edit, "DBEdit15", "PESO_PADRAO", "Peso Padrão"},
    {"grbDadosProdutos", T::UpperEdit, "DBEdit18", "SIF_DIPOA", "SIF/DIPOA"},
    {"grbDadosProdutos", T::Text, "dtArquivo", "ARQUIVO", "Arquivo Etiqueta"},
};
const framework::Controle kEtqInterna[] = {
    {"grbDadosProdutos", T::Edit, "dbedtEtqInterna", "LAYOUT_INTERNA", "Etiqueta Interna"},
};
// Begins with the description of the internal label, which follows that label's search button, and
// ends with the next code field, whose own button is created right after. The image and technical
// sheet rows are cut the same way.
const framework::Controle kEtqTesteira[] = {
    {"grbDadosProdutos", T::Text, "dtEtqInterna", "DESCRICAO_LAYOUT_INTERNA"},
    {"grbDadosProdutos", T::Edit, "dbedtEtqTesteira", "LAYOUT_TESTEIRA", "Etiqueta Testeira"},
};
const framework::Controle kImagem[] = {
    {"grbDadosProdutos", T::Text, "dtEtqTesteira", "DESCRICAO_LAYOUT_TESTEIRA"},
    {"grbDadosProdutos", T::Edit, "dbedtImagEtiqueta", "ID_IMAGEM_ETIQUETA",
     "Arquivo Imagem (Impressão)"},
};
const framework::Controle kImagemDescricao[] = {
    {"grbDadosProdutos", T::Text, "dtImagEtiqueta", "DESC_IMAGEM_ETIQUETA"},
};
const framework::Controle kFicha[] = {
    {"grbDadosProdutos", T::Edit, "DBEdit17", "CODIGO_FICHA_TECNICA", "Ficha Técnica"},
};
const framework::Controle kFichaDescricao[] = {
    {"grbDadosProdutos", T::Text, "dtFichaTecnica", "DESC_FICHA_TECNICA"},
};
const framework::Controle kAdicionais[] = {
    {"pnlDadosAddProduto", T::Edit, "DBEdit19", "PREVISAO_INICIO_PRODUCAO",
     "Previsão Início Produção"},
    {"pnlDadosAddProduto", T::Edit, "DBEdit20", "PREVISAO_EMBARQUE", "Previsão Embarque"},
};

// The dialog's code searches: the product, the label layouts, the label
// image and the finished products' technical sheets.
const char* const kProdutoSQL =
    "SELECT /*PROG# 7463*/ CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\"\n"
    "  FROM NAVIR_VEN.PRODUTO";
// Serves two searches, the internal label's and the testeira's, since both codes come from the
// same layout table.
const char* const kLayoutSQL =
    "SELECT /*PROG# 7463*/ ID_LAYOUT_EXP \"Código\", DESCRICAO \"Descrição\"\n"
    "  FROM NAVIR_VEN.LAYOUT_EXP";
const char* const kImagemSQL =
    "SELECT /*PROG# 7463*/ ID_IMAGEM_ETIQUETA \"Código\", DESCRICAO \"Descrição\"\n"
    "  FROM NAVIR_VEN.IMAGEM_ETIQUETA";
// The description comes first here, unlike the other searches, so the code is column 2. The
// Pesquisa call for DBEdit17 therefore passes 2, 1 where the others pass 1, 2.
const char* const kFichaTecnicaSQL =
    "SELECT /*PROG# 7463*/ DESCRICAO \"Descrição\", CODIGO_FICHA_TECNICA \"Código\"\n"
    "  FROM NAVIR_PCP.FICHA_TECNICA\n"
    " WHERE TIPO = 'P'";

// The item names already used in the order (the name box's list), the
// item's label file, the label image, and the product's export template
// with the descriptions of what it names.
const char* const kNomesSQL =
    "SELECT /*PROG# 7463*/ DISTINCT NOME FROM NAVIR_VEN.ORDEM_VENDA_ITEM\n"
    " WHERE ID_ORDEM_VENDA = :id_ordem_venda AND NOME IS NOT NULL\n"
    " ORDER BY NOME";
const char* const kArquivoEtiquetaSQL =
    "SELECT /*PROG# 7463*/ NOME_ARQUIVO_ETIQUETA, ARQUIVO_ETIQUETA\n"
    "  FROM NAVIR_VEN.ORDEM_VENDA_ITEM\n"
    " WHERE ID_ORDEM_VENDA_ITEM = :id_ordem_venda_item";
const char* const kArquivoImagemSQL =
    "SELECT /*PROG# 7463*/ ARQUIVO_IMAGEM_JPG, DESCRICAO_ARQUIVO_IMAGEM_JPG\n"
    "  FROM NAVIR_VEN.IMAGEM_ETIQUETA\n"
    " WHERE ID_IMAGEM_ETIQUETA = :id_imagem_etiqueta";
// Column names and aliases match the item's field names, which lets CarregaTemplateProduto read
// and write by one name. The outer joins keep the template row when a sheet, image or layout is
// not set; the product join is strict, so a product without a template gives no row. ARQUIVO is
// never null because a missing file name becomes '<nenhum>'.
const char* const kTemplateSQL =
    "SELECT /*PROG# 7463*/ T.*, P.CODIGO_PRODUTO, P.DESCRICAO DESC_PRODUTO,\n"
    "       F.CODIGO_FICHA_TECNICA, F.DESCRICAO DESC_FICHA_TECNICA,\n"
    "       NVL(T.NOME_ARQUIVO_ETIQUETA, '<nenhum>') ARQUIVO,\n"
    "       I.DESCRICAO DESC_IMAGEM_ETIQUETA, LT.DESCRICAO DESCRICAO_LAYOUT_TESTEIRA,\n"
    "       LI.DESCRICAO DESCRICAO_LAYOUT_INTERNA\n"
    "  FROM NAVIR_VEN.PRODUTO_TEMPLATE_EXPORTACAO T, NAVIR_VEN.PRODUTO P,\n"
    "       NAVIR_PCP.FICHA_TECNICA F, NAVIR_VEN.IMAGEM_ETIQUETA I, NAVIR_VEN.LAYOUT_EXP LT,\n"
    "       NAVIR_VEN.LAYOUT_EXP LI\n"
    " WHERE P.CODIGO_PRODUTO = :codigo_produto\n"
    "   AND T.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
    "   AND F.ID_FICHA_TECNICA(+) = T.ID_FICHA_TECNICA\n"
    "   AND I.ID_IMAGEM_ETIQUETA(+) = T.ID_IMAGEM_ETIQUETA\n"
    "   AND LT.ID_LAYOUT_EXP(+) = T.LAYOUT_TESTEIRA\n"
    "   AND LI.ID_LAYOUT_EXP(+) = T.LAYOUT_INTERNA";

}  // namespace

TF_OrdemVendaExportacaoDetalheProduto::TF_OrdemVendaExportacaoDetalheProduto(
    TF_OrdemVendaExportacaoDetalhe& detalhe)
    : Detalhe(detalhe) {
  SetCaption("Detalhes do Produto");
  // The build steps run in this order because it fixes component and tab order, and because
  // CriaAdicionais uses edits that the three earlier steps create.
  CriaProduto();
  CriaValores();
  CriaEspecificacao();
  CriaAdicionais();
  Q_Nome = Consulta("Q_Nome", kNomesSQL);
  Q_ArquivoEtiqueta = Consulta("Q_ArquivoEtiqueta", kArquivoEtiquetaSQL);
  Q_ArquivoImagem = Consulta("Q_ArquivoImagem", kArquivoImagemSQL);
  qryTemplateExp = Consulta("qryTemplateExp", kTemplateSQL);
  // DBEdit1 is set by CriaProduto, so this assignment has to follow the build steps.
  FirstTabField = DBEdit1;
}

framework::Controles TF_OrdemVendaExportacaoDetalheProduto::Cria(
    std::span<const framework::Controle> linhas) {
  // The data source pointer is taken at this moment, so the detail form must have created
  // DS_Produto before it constructs this dialog.
  return framework::CriaControles(*this, Detalhe.DS_Produto.get(), linhas);
}

vcl::TSpeedButton* TF_OrdemVendaExportacaoDetalheProduto::Botao(vcl::TWinControl* pai,
                                                                const char* nome, const char* dica,
                                                                Acao acao) {
  auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
  b->SetParent(pai);
  // Pass "" for a button without a hint; the text is dereferenced, so null is not allowed.
  if (*dica != '\0') {
    b->SetHint(dica);
    b->SetShowHint(true);
  }
  // The handler keeps the method pointer and calls it on this form, so one helper serves buttons
  // with different actions.
  b->OnClick = [this, acao](vcl::TObject* s) { (this->*acao)(s); };
  return b;
}

vcl::TSpeedButton* TF_OrdemVendaExportacaoDetalheProduto::Pesquisa(const char* edit,
                                                                   const char* botao,
                                                                   const char* sql, int resultado,
                                                                   int coluna, Acao saida) {
  // The lambda holds only the `sql` pointer and builds the string when the search asks for it, so
  // the text must outlive the form. The constants above do. The lookup is registered under the
  // edit's name, which is also the key used to fetch its button and, later, to start the search
  // from code.
  buscas_.Cria(*this, {{.edit = edit,
                        .botao = botao,
                        .sql = [sql] { return std::string(sql); },
                        .resultado = resultado,
                        .coluna = coluna,
                        .saida = [this, saida](vcl::TObject* s) { (this->*saida)(s); }}});
  return buscas_.Botao(edit);
}

vcl::TPanel* TF_OrdemVendaExportacaoDetalheProduto::Painel(vcl::TWinControl* pai, const char* nome,
                                                           vcl::TAlign alinhamento) {
  auto* painel = vcl::Create<vcl::TPanel>(*this, nome);
  painel->SetParent(pai);
  painel->SetAlign(alinhamento);
  return painel;
}

void TF_OrdemVendaExportacaoDetalheProduto::CriaProduto() {
  using Form = TF_OrdemVendaExportacaoDetalheProduto;
  // The panel comes first because the rows of kProduto and kUnidade name it as their place.
  PanelProduto = Painel(this, "PanelProduto", vcl::TAlign::alTop);
  Cria(kProduto).Liga(DBEdit1, "DBEdit1");
  // In kProdutoSQL column 1 is the code, which the search returns to the field, and column 2 is
  // the description, which is preset as the search column. The button is made between the two row
  // tables to keep its position among the controls.
  SpeedButton1 = Pesquisa("DBEdit1", "SpeedButton1", kProdutoSQL, 1, 2, &Form::DBEdit1Exit);
  const framework::Controles c = Cria(kUnidade);
  c.Liga(DBText1, "DBText1");
  c.Liga(DBRadioGroup1, "DBRadioGroup1");
  c.Liga(DBEdit3, "DBEdit3");
  c.Liga(DBCheckBox1, "DBCheckBox1");
  c.Liga(DBComboBox1, "DBComboBox1");
  DBCheckBox1->OnClick = [this](vcl::TObject* s) { DBCheckBox1Click(s); };
}

void TF_OrdemVendaExportacaoDetalheProduto::CriaValores() {
  Panel2 = Painel(this, "Panel2", vcl::TAlign::alTop);
  // The FOB panel is a child of Panel2, so hiding or disabling Panel2 affects it too.
  PanelUnitFOB = Painel(Panel2, "PanelUnitFOB", vcl::TAlign::alLeft);
  const framework::Controles c = Cria(kValores);
  c.Liga(DBEdit4, "DBEdit4");
  c.Liga(DBEdit5, "DBEdit5");
  c.Liga(DBEdit2, "DBEdit2");
  c.Liga(DBEdit6, "DBEdit6");
  // The total is worked out by the detail's CalculaTotalProdutoOrdem, so the field only shows it
  // and Tab passes over it.
  DBEdit6->SetReadOnly(true);
  DBEdit6->SetTabStop(false);
}

void TF_OrdemVendaExportacaoDetalheProduto::CriaEspecificacao() {
  using Form = TF_OrdemVendaExportacaoDetalheProduto;
  grbDadosProdutos = vcl::Create<vcl::TGroupBox>(*this, "grbDadosProdutos");
  grbDadosProdutos->SetParent(this);
  grbDadosProdutos->SetCaption("Especificação do Produto");
  vcl::TGroupBox* g = grbDadosProdutos;
  const framework::Controles c = Cria(kEspecificacao);
  c.Liga(DBMemo1, "DBMemo1");
  c.Liga(DBEdit7, "DBEdit7");
  c.Liga(DBEdit8, "DBEdit8");
  c.Liga(DBEdit9, "DBEdit9");
  c.Liga(DBEdit10, "DBEdit10");
  c.Liga(DBEdit11, "DBEdit11");
  c.Liga(DBEdit12, "DBEdit12");
  c.Liga(DBEdit13, "DBEdit13");
  c.Liga(DBEdit14, "DBEdit14");
  c.Liga(DBEdit16, "DBEdit16");
  c.Liga(DBEdit15, "DBEdit15");
  c.Liga(DBEdit18, "DBEdit18");
  c.Liga(dtArquivo, "dtArquivo");
  // The memo's row type carries no upper-case rule as UpperEdit does, so it is set by hand.
  DBMemo1->SetCharCase(vcl::TEditCharCase::ecUpperCase);
  SpeedButton2 = Botao(g, "SpeedButton2", "Carregar Arquivo", &Form::SpeedButton2Click);
  SpeedButton3 = Botao(g, "SpeedButton3", "Visualizar Arquivo", &Form::SpeedButton3Click);
  SpeedButton4 = Botao(g, "SpeedButton4", "Excluir Arquivo", &Form::SpeedButton4Click);
  Cria(kEtqInterna).Liga(dbedtEtqInterna, "dbedtEtqInterna");
  btnEtqInterna =
      Pesquisa("dbedtEtqInterna", "btnEtqInterna", kLayoutSQL, 1, 2, &Form::dbedtEtqInternaExit);
  Cria(kEtqTesteira).Liga(dbedtEtqTesteira, "dbedtEtqTesteira");
  btnEtqTesteira =
      Pesquisa("dbedtEtqTesteira", "btnEtqTesteira", kLayoutSQL, 1, 2, &Form::dbedtEtqTesteiraExit);
  Cria(kImagem).Liga(dbedtImagEtiqueta, "dbedtImagEtiqueta");
  btnImagEtiqueta = Pesquisa("dbedtImagEtiqueta", "btnImagEtiqueta", kImagemSQL, 1, 2,
                             &Form::dbedtImagEtiquetaExit);
  // The result is not linked to a member because nothing else in the form refers to this text; the
  // same holds for the sheet's description below.
  Cria(kImagemDescricao);
  SpeedButton5 = Botao(g, "SpeedButton5", "Visualizar Arquivo", &Form::SpeedButton5Click);
  Cria(kFicha).Liga(DBEdit17, "DBEdit17");
  btnFichaTecnica =
      Pesquisa("DBEdit17", "btnFichaTecnica", kFichaTecnicaSQL, 2, 1, &Form::DBEdit17Exit);
  Cria(kFichaDescricao);
}

void TF_OrdemVendaExportacaoDetalheProduto::CriaAdicionais() {
  pnlDadosAddProduto = Painel(this, "pnlDadosAddProduto", vcl::TAlign::alTop);
  const framework::Controles c = Cria(kAdicionais);
  c.Liga(DBEdit19, "DBEdit19");
  c.Liga(DBEdit20, "DBEdit20");
  lblNomeDocumento = vcl::Create<vcl::TLabel>(*this, "lblNomeDocumento");
  lblNomeDocumento->SetParent(pnlDadosAddProduto);
  lblNomeDocumento->SetCaption("Visualizar Ficha Técnica");
  // Technical sheet: the link, bold underlined under the pointer, red while
  // pressed and navy after.
  lblNomeDocumento->SetCursor(vcl::crHandPoint);
  lblNomeDocumento->SetFontStyle(vcl::TFontStyles::fsUnderline);
  lblNomeDocumento->OnMouseEnter = [this](vcl::TObject*) {
    lblNomeDocumento->SetFontStyle(vcl::TFontStyles::fsBold | vcl::TFontStyles::fsUnderline);
  };
  lblNomeDocumento->OnMouseLeave = [this](vcl::TObject*) {
    lblNomeDocumento->SetFontStyle(vcl::TFontStyles::fsUnderline);
  };
  lblNomeDocumento->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int,
                                         int) { lblNomeDocumento->SetFontColor(vcl::clRed); };
  lblNomeDocumento->OnMouseUp = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int,
                                       int) { lblNomeDocumento->SetFontColor(vcl::clNavy); };
  lblNomeDocumento->OnClick = [this](vcl::TObject* s) { lblNomeDocumentoClick(s); };
  OpenDialog1 = vcl::Create<vcl::TOpenDialog>(*this, "OpenDialog1");
  // The filter is made of pairs of label and mask, giving two choices. It only narrows the list
  // shown, so SpeedButton2Click still checks the extension of the chosen name.
  OpenDialog1->SetFilter("*.bmp|*.bmp|*.jpg|*.jpg");

  // The price and quantity fields recompute the item's total on leaving.
  for (vcl::TDBEdit* e : {DBEdit3, DBEdit15, DBEdit4, DBEdit5, DBEdit2}) {
    // The loop reads edits made by CriaProduto, CriaValores and CriaEspecificacao, which is why
    // this step must stay last. A new field that enters the total needs to be added to the list.
    e->OnExit = [this](vcl::TObject*) { Detalhe.CalculaTotalProdutoOrdem(); };
  }
}

void TF_OrdemVendaExportacaoDetalheProduto::FormShow(vcl::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  const rtl::Variant fob = Detalhe.ParametroExp("UTILIZA_VALOR_BASE_FOB");
  // Without a parameter row the FOB panel and the sale price keep the state they already have.
  if (Detalhe.Q_ParametroExportacao->Active() && !Detalhe.Q_ParametroExportacao->IsEmpty()) {
    // A null parameter counts as off. With 1 the FOB panel shows and the sale price is locked and
    // greyed; with 0 or null the FOB panel hides and the sale price can be typed.
    const bool base_fob = !fob.IsNull() && fob.AsDouble() == 1;
    PanelUnitFOB->SetVisible(base_fob);
    DBEdit2->SetEnabled(!base_fob);
    DBEdit2->SetColor(base_fob ? vcl::clMenu : vcl::clWindow);
  }
  // Showing the form is not a click, so the handler is called directly to set up the name list for
  // the row now displayed.
  DBCheckBox1Click(DBCheckBox1);
  HabilitaBotoesArquivo();
  gravaArquivoEtiqueta = false;
  // Forgetting the last code lets the template load again. Otherwise a second new item with the
  // same product as the previous one would be skipped by CarregaTemplateProduto and stay without
  // its texts.
  codigoProdutoAntes.clear();
  const rtl::Variant suprimento = ValorConfiguracao("ATIVA_CAD_PRODUTO_SUPRIMENTO");
  vAtivaCadProdutoSuprimento = !suprimento.IsNull() && suprimento.AsDouble() == 1;
  // Hidden first and shown again only in the branch that needs it, so nothing is left over from an
  // earlier show.
  grbDadosProdutos->SetVisible(false);
  const rtl::Variant especificacao = Detalhe.ParametroExp("UTILIZA_ESPECIFICACAO_PRODUTO");
  const bool usa_especificacao = !especificacao.IsNull() && especificacao.AsDouble() == 1;
  // The additional panel needs both parameters. Supply 1 and specification 1 show it at height
  // 300; supply 0 and specification 1 show the specification group at height 700 instead;
  // specification 0 shows neither and leaves the height alone.
  pnlDadosAddProduto->SetVisible(vAtivaCadProdutoSuprimento && usa_especificacao);
  if (pnlDadosAddProduto->Visible()) {
    SetHeight(300);
  } else if (usa_especificacao) {
    SetHeight(700);
    grbDadosProdutos->SetVisible(true);
    grbDadosProdutos->SetAlign(vcl::TAlign::alClient);
  }
}

namespace {

// The description of the item's `campo` (by `chave` of `tabela`) into
// `descricao`, while the item is edited.
void Descricao(db::TDataSet& item, const char* tabela, const char* chave, const char* campo,
               const char* descricao) {
  // Descriptions are written only while the row is being edited, so merely tabbing through a
  // browsed item changes nothing.
  if (!EmEdicao(item)) return;
  // `chave` is the column of the looked-up table and `campo` the item's field holding the value.
  // For the internal label, the value of LAYOUT_INTERNA is searched in ID_LAYOUT_EXP. The result
  // is stored without a message or a hold on the focus, unlike the product code.
  item.FieldByName(descricao).SetValue(
      BuscaValor(tabela, "DESCRICAO", chave, item.FieldByName(campo).Value()));
}

}  // namespace

void TF_OrdemVendaExportacaoDetalheProduto::SpeedButton1Click(vcl::TObject*) {
  // The key must be the edit name that was given to Pesquisa when the lookup was created.
  buscas_.Pesquisa("DBEdit1");
}

void TF_OrdemVendaExportacaoDetalheProduto::DBEdit1Exit(vcl::TObject*) {
  db::TDataSet& item = *Detalhe.Q_Produto;
  if (!EmEdicao(item)) return;
  const std::string codigo = rtl::Trim(DBEdit1->Text());
  // A blank code is let through: the description is emptied, the focus may move on and no template
  // is touched.
  if (codigo.empty()) {
    item.FieldByName("DESC_PRODUTO").Clear();
    return;
  }
  const rtl::Variant descricao =
      BuscaValor("NAVIR_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", rtl::Variant(codigo));
  if (descricao.IsNull()) {
    vcl::MessageDlg("Produto inválido ou não cadastrado.", vcl::TMsgDlgType::mtWarning,
                    {vcl::TMsgDlgBtn::mbOK});
    item.FieldByName("DESC_PRODUTO").Clear();
    FocaControle(DBEdit1);
    // Abort raises the silent exception that stops the action in progress, so it comes after the
    // message, the clearing and the return of the focus.
    rtl::Abort();
  }
  item.FieldByName("DESC_PRODUTO").SetValue(descricao);
  // Only a row being inserted receives the template. Changing the product of an existing item
  // refreshes the description but keeps the texts already stored with it.
  if (item.State() == db::dsInsert) CarregaTemplateProduto(codigo);
}

void TF_OrdemVendaExportacaoDetalheProduto::CarregaTemplateProduto(const std::string& Codigo) {
  // Passing through the code field again without changing it must not overwrite what the user has
  // typed over the template's texts.
  if (Codigo == codigoProdutoAntes) return;
  codigoProdutoAntes = Codigo;
  qryTemplateExp->Close();
  qryTemplateExp->ParamByName("codigo_produto").SetAsString(Codigo);
  qryTemplateExp->Open();
  db::TDataSet& item = *Detalhe.Q_Produto;
  auto c = [&item](const char* nome) -> db::TField& { return item.FieldByName(nome); };
  static const char* const kCopiados[] = {
      "DESCRICAO_PRODUTO", "EMBALAGEM_PRIMARIA", "EMBALAGEM_SECUNDARIA",
      "ETIQUETA_INTERNA",  "ETIQUETA_EXTERNA",   "TESTEIRA",
      "SIF_DIPOA",         "QUANTIDADE_PECAS",   "TARA",
      "VALIDADE",          "PADRAO_LIMPEZA",     "PREVISAO_INICIO_PRODUCAO",
      "PESO_PADRAO",       "PREVISAO_EMBARQUE"};
  // Each key with the fields that describe it.
  struct Ligacao {
    const char* chave;
    std::vector<const char*> descricoes;
  };
  // One table drives both the clearing and the copying, so a key and its descriptions always
  // change together. A new linked key needs only a row here, plus its columns in kTemplateSQL.
  static const Ligacao kLigacoes[] = {
      {"ID_FICHA_TECNICA", {"CODIGO_FICHA_TECNICA", "DESC_FICHA_TECNICA"}},
      {"LAYOUT_TESTEIRA", {"DESCRICAO_LAYOUT_TESTEIRA"}},
      {"LAYOUT_INTERNA", {"DESCRICAO_LAYOUT_INTERNA"}},
      {"ID_IMAGEM_ETIQUETA", {"DESC_IMAGEM_ETIQUETA"}},
  };
  // A product without a template empties every templated field, so texts copied for a previously
  // typed product do not remain in the item.
  if (qryTemplateExp->IsEmpty()) {
    for (const char* nome : kCopiados) c(nome).Clear();
    for (const Ligacao& l : kLigacoes) {
      c(l.chave).Clear();
      for (const char* d : l.descricoes) c(d).Clear();
    }
    c("NOME_ARQUIVO_ETIQUETA").Clear();
    c("ARQUIVO").Clear();
    gravaArquivoEtiqueta = false;
    return;
  }
  auto t = [this](const char* nome) -> db::TField& { return qryTemplateExp->FieldByName(nome); };
  for (const char* nome : kCopiados) c(nome).SetValue(t(nome).Value());
  for (const Ligacao& l : kLigacoes) {
    // A key of null or 0 means no link. A template with LAYOUT_TESTEIRA = 0 clears both that field
    // and DESCRICAO_LAYOUT_TESTEIRA in the item instead of storing the zero.
    const bool tem = !t(l.chave).IsNull() && t(l.chave).AsFloat() != 0;
    if (tem) {
      c(l.chave).SetValue(t(l.chave).Value());
    } else {
      c(l.chave).Clear();
    }
    for (const char* d : l.descricoes) {
      if (tem) {
        c(d).SetValue(t(d).Value());
      } else {
        c(d).Clear();
      }
    }
  }
  // The test uses the file name and not ARQUIVO, which the query fills with '<nenhum>' when there
  // is no file and so is never empty.
  if (!t("NOME_ARQUIVO_ETIQUETA").AsString().empty()) {
    c("NOME_ARQUIVO_ETIQUETA").SetValue(t("NOME_ARQUIVO_ETIQUETA").Value());
    c("ARQUIVO").SetValue(t("ARQUIVO").Value());
  } else {
    c("NOME_ARQUIVO_ETIQUETA").Clear();
    c("ARQUIVO").Clear();
  }
  // Only the name has been copied so far, not the file's contents. The flag records that the
  // template's file still has to go into the item when it is posted.
  gravaArquivoEtiqueta = !c("NOME_ARQUIVO_ETIQUETA").AsString().empty();
}

void TF_OrdemVendaExportacaoDetalheProduto::HabilitaBotoesArquivo() {
  const db::TDataSet& item = *Detalhe.Q_Produto;
  // The dataset must be open before its field is read, so a closed one simply leaves both buttons
  // disabled.
  const bool tem = item.Active() && !item.FieldByName("NOME_ARQUIVO_ETIQUETA").AsString().empty();
  SpeedButton3->SetEnabled(tem);
  SpeedButton4->SetEnabled(tem);
}

void TF_OrdemVendaExportacaoDetalheProduto::SpeedButton2Click(vcl::TObject*) {
  // The destructor refreshes the view and clear buttons on every way out: dialog cancelled, wrong
  // file type, exception or success.
  struct Fim {
    TF_OrdemVendaExportacaoDetalheProduto& f;
    ~Fim() { f.HabilitaBotoesArquivo(); }
  } fim{*this};
  if (!OpenDialog1->Execute()) return;
  const std::string arquivo = OpenDialog1->FileName();
  const std::string extensao = std::filesystem::path(arquivo).extension().string();
  // The comparison is exact, so .jpg and .JPG pass while a mixed form such as .Jpg is refused.
  if (extensao != ".bmp" && extensao != ".jpg" && extensao != ".BMP" && extensao != ".JPG") {
    vcl::MessageDlg(" Tipo de Arquivo inválido! ", vcl::TMsgDlgType::mtError,
                    {vcl::TMsgDlgBtn::mbOK});
    return;
  }
  db::TQuery& item = *Detalhe.Q_Produto;
  // A pending item is saved first so that its row exists for the UPDATE below, which finds it by
  // ID_ORDEM_VENDA_ITEM. The flag is dropped before saving because the chosen file takes the place
  // of the template's. Editing then resumes for the name fields.
  if (EmEdicao(item)) {
    gravaArquivoEtiqueta = false;
    Grava();
    item.Edit();
  }
  std::string conteudo = LeArquivo(arquivo);
  db::TQuery grava;
  grava.SetDatabaseName("Data_Base");
  grava.SQL().SetText(
      "UPDATE /*PROG# 7463*/ NAVIR_VEN.ORDEM_VENDA_ITEM\n"
      "   SET ARQUIVO_ETIQUETA = :arquivo_etiqueta\n"
      " WHERE ID_ORDEM_VENDA_ITEM = :id_ordem_venda_item");
  grava.ParamByName("arquivo_etiqueta").SetAsBlob(std::move(conteudo));
  grava.ParamByName("id_ordem_venda_item")
      .SetValue(item.FieldByName("ID_ORDEM_VENDA_ITEM").Value());
  // The contents are written before the name fields change, so a failure here leaves the item
  // showing its former file.
  grava.ExecSQL();
  if (item.State() == db::dsBrowse) item.Edit();
  // Only the last component is kept: "fotos/rotulo.jpg" is stored as "rotulo.jpg". Viewing later
  // writes the file under this name in the attachment folder.
  const std::string nome = std::filesystem::path(arquivo).filename().string();
  item.FieldByName("NOME_ARQUIVO_ETIQUETA").SetAsString(nome);
  item.FieldByName("ARQUIVO").SetAsString(nome);
  // The post writes the item at once (the detail's AfterPost).
  item.Post();
  // The post returned the row to browsing; it is reopened so the user can go on editing in the
  // same dialog.
  item.Edit();
}

void TF_OrdemVendaExportacaoDetalheProduto::SpeedButton3Click(vcl::TObject*) {
  // The query is closed before its parameter changes, so that Open runs it again for the current
  // item and does not keep the previous result.
  Q_ArquivoEtiqueta->Close();
  Q_ArquivoEtiqueta->ParamByName("id_ordem_venda_item")
      .SetValue(Detalhe.Q_Produto->FieldByName("ID_ORDEM_VENDA_ITEM").Value());
  Q_ArquivoEtiqueta->Open();
  if (Q_ArquivoEtiqueta->IsEmpty()) return;
  // Both name and contents come from the database rather than from the fields on screen, so what
  // opens is the file as last stored.
  GravaEAbre(Detalhe.PastaAnexos,
             Q_ArquivoEtiqueta->FieldByName("NOME_ARQUIVO_ETIQUETA").AsString(),
             Q_ArquivoEtiqueta->FieldByName("ARQUIVO_ETIQUETA").AsString());
}

void TF_OrdemVendaExportacaoDetalheProduto::SpeedButton4Click(vcl::TObject*) {
  // The method is public and can be called without a click, so it checks the button's state
  // itself.
  if (!SpeedButton4->Enabled()) return;
  db::TDataSet& item = *Detalhe.Q_Produto;
  if (item.State() == db::dsBrowse) item.Edit();
  // Clearing the name is what marks the item as having no file, since the buttons follow it. The
  // stored contents are not touched here, and the change waits for the item to be posted.
  item.FieldByName("NOME_ARQUIVO_ETIQUETA").Clear();
  item.FieldByName("ARQUIVO").Clear();
  HabilitaBotoesArquivo();
}

void TF_OrdemVendaExportacaoDetalheProduto::SpeedButton5Click(vcl::TObject*) {
  Q_ArquivoImagem->Close();
  Q_ArquivoImagem->ParamByName("id_imagem_etiqueta")
      .SetValue(Detalhe.Q_Produto->FieldByName("ID_IMAGEM_ETIQUETA").Value());
  Q_ArquivoImagem->Open();
  // An item without an image has a null key, which matches no row in SQL, so the button then does
  // nothing.
  if (Q_ArquivoImagem->IsEmpty()) return;
  GravaEAbre(Detalhe.PastaAnexos,
             Q_ArquivoImagem->FieldByName("DESCRICAO_ARQUIVO_IMAGEM_JPG").AsString(),
             Q_ArquivoImagem->FieldByName("ARQUIVO_IMAGEM_JPG").AsString());
}

void TF_OrdemVendaExportacaoDetalheProduto::btnEtqInternaClick(vcl::TObject*) {
  buscas_.Pesquisa("dbedtEtqInterna");
}

void TF_OrdemVendaExportacaoDetalheProduto::btnEtqTesteiraClick(vcl::TObject*) {
  buscas_.Pesquisa("dbedtEtqTesteira");
}

void TF_OrdemVendaExportacaoDetalheProduto::btnImagEtiquetaClick(vcl::TObject*) {
  buscas_.Pesquisa("dbedtImagEtiqueta");
}

void TF_OrdemVendaExportacaoDetalheProduto::btnFichaTecnicaClick(vcl::TObject*) {
  buscas_.Pesquisa("DBEdit17");
}

void TF_OrdemVendaExportacaoDetalheProduto::dbedtEtqInternaExit(vcl::TObject*) {
  Descricao(*Detalhe.Q_Produto, "NAVIR_VEN.LAYOUT_EXP", "ID_LAYOUT_EXP", "LAYOUT_INTERNA",
            "DESCRICAO_LAYOUT_INTERNA");
}

void TF_OrdemVendaExportacaoDetalheProduto::dbedtEtqTesteiraExit(vcl::TObject*) {
  Descricao(*Detalhe.Q_Produto, "NAVIR_VEN.LAYOUT_EXP", "ID_LAYOUT_EXP", "LAYOUT_TESTEIRA",
            "DESCRICAO_LAYOUT_TESTEIRA");
}

void TF_OrdemVendaExportacaoDetalheProduto::dbedtImagEtiquetaExit(vcl::TObject*) {
  // The item's field and the image table's key share one name, hence the repeated argument.
  Descricao(*Detalhe.Q_Produto, "NAVIR_VEN.IMAGEM_ETIQUETA", "ID_IMAGEM_ETIQUETA",
            "ID_IMAGEM_ETIQUETA", "DESC_IMAGEM_ETIQUETA");
}

void TF_OrdemVendaExportacaoDetalheProduto::DBEdit17Exit(vcl::TObject*) {
  // The sheet is matched by the code the user sees, not by ID_FICHA_TECNICA.
  Descricao(*Detalhe.Q_Produto, "NAVIR_PCP.FICHA_TECNICA", "CODIGO_FICHA_TECNICA",
            "CODIGO_FICHA_TECNICA", "DESC_FICHA_TECNICA");
}

void TF_OrdemVendaExportacaoDetalheProduto::DBCheckBox1Click(vcl::TObject*) {
  // The list is emptied before either branch, so repeated clicks do not add the names twice and an
  // unchecked box leaves none to choose.
  DBComboBox1->Items().Clear();
  if (!DBCheckBox1->Checked()) {
    DBComboBox1->SetEnabled(false);
    DBComboBox1->SetColor(vcl::clMenu);
    return;
  }
  DBComboBox1->SetEnabled(true);
  DBComboBox1->SetColor(vcl::clWindow);
  Q_Nome->Close();
  // The order's key comes from the main table of the detail's list, so names from other orders are
  // not offered. The query already drops nulls and duplicates and sorts the rest.
  Q_Nome->ParamByName("id_ordem_venda")
      .SetValue(Detalhe.Lista.MainTable->FieldByName("ID_ORDEM_VENDA").Value());
  Q_Nome->Open();
  for (Q_Nome->First(); !Q_Nome->Eof(); Q_Nome->Next()) {
    DBComboBox1->Items().Add(Q_Nome->FieldByName("NOME").AsString());
  }
}

// Technical sheet.
void TF_OrdemVendaExportacaoDetalheProduto::lblNomeDocumentoClick(vcl::TObject*) {
  // Key 1 may still hold the products the order print chooser put there;
  // they would join this one product's sheet.
  ApagaClausulaIn(1);
  // The report form is owned by this local and is released when the method ends, also when an
  // exception passes through.
  vcl::Owned<TF_RFichaTecnica> ficha = vcl::Make<TF_RFichaTecnica>();
  ficha->edtProduto->SetValue(Detalhe.Q_Produto->FieldByName("CODIGO_PRODUTO").AsFloat());
  // Setting the value from code does not count as leaving the field, so the exit handler is run by
  // hand before the preview.
  ficha->edtProdutoExit(ficha->edtProduto);
  // The two layouts are set explicitly so that the preview uses the export one whatever the form's
  // initial state.
  ficha->ckbLayoutComercial->SetChecked(false);
  ficha->ckbLayoutExportacao->SetChecked(true);
  ficha->B_VisualizaClick(ficha->B_Visualiza);
}
