#include "U_OrdemVendaExportacaoDetalheProduto.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacao.h"
#include "U_OrdemVendaExportacaoDetalhe.h"
#include "U_PesquisaGlobal5.h"
#include "detail/comum.h"
#include "os/shell.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace {

using ordem::Consulta;
using ordem::EmEdicao;

// The texts of the dialog's own failures (file writes and the shell).
std::string ErroNomeArquivo(const std::string& nome) {
  return "Nome de arquivo inválido: \"" + nome + "\".";
}
std::string ErroGravarArquivo(const std::string& caminho) {
  return "Não foi possível gravar o arquivo " + caminho + ".";
}
std::string ErroLerArquivo(const std::string& caminho) {
  return "Não foi possível ler o arquivo " + caminho + ".";
}
std::string ErroAbrirArquivo(const std::string& caminho) {
  return "Não foi possível abrir o arquivo " + caminho + ".";
}

// Whether a control and every parent up to the form are enabled.
bool Habilitado(const vcl::TControl* c) {
  for (; c != nullptr; c = c->Parent()) {
    if (!c->Enabled()) return false;
  }
  return true;
}

// The last component of a stored file name, whichever separator it was
// written with; a name that leaves no plain file name is refused.
std::string NomeSemPasta(const std::string& nome) {
  const std::size_t barra = nome.find_last_of("/\\");
  const std::string ultimo = barra == std::string::npos ? nome : nome.substr(barra + 1);
  if (ultimo.empty() || ultimo == "." || ultimo == "..") {
    throw rtl::Exception(ErroNomeArquivo(nome));
  }
  return ultimo;
}

// Writes `conteudo` into `pasta` under the last component of `nome`, over a
// file of that name, and opens it with the shell.
void GravaEAbre(const std::string& pasta, const std::string& nome, const std::string& conteudo) {
  const std::string caminho = (std::filesystem::path(pasta) / NomeSemPasta(nome)).string();
  {
    std::ofstream saida(caminho, std::ios::binary | std::ios::trunc);
    saida.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    if (!saida) throw rtl::Exception(ErroGravarArquivo(caminho));
  }
  if (!os::ShellOpen(caminho)) throw rtl::Exception(ErroAbrirArquivo(caminho));
}

}  // namespace

TF_OrdemVendaExportacaoDetalheProduto::TF_OrdemVendaExportacaoDetalheProduto(
    TF_OrdemVendaExportacaoDetalhe& detalhe)
    : Detalhe(detalhe) {
  SetCaption("Detalhes do Produto");
  db::TDataSource* fonte = detalhe.DS_Produto.get();
  auto rotulo = [this](vcl::TWinControl* pai, const std::string& nome, const char* legenda) {
    auto* label = vcl::Create<vcl::TLabel>(*this, "lb" + nome);
    label->SetParent(pai);
    label->SetCaption(legenda);
  };
  auto edit = [&](vcl::TWinControl* pai, const char* nome, const char* legenda, const char* campo) {
    if (*legenda != '\0') rotulo(pai, nome, legenda);
    return vcl::CreateBound<vcl::TDBEdit>(*this, nome, pai, fonte, campo);
  };
  auto texto = [&](vcl::TWinControl* pai, const char* nome, const char* campo) {
    return vcl::CreateBound<vcl::TDBText>(*this, nome, pai, fonte, campo);
  };
  auto botao = [&](vcl::TWinControl* pai, const char* nome, const char* dica,
                   void (TF_OrdemVendaExportacaoDetalheProduto::*h)(vcl::TObject*)) {
    auto* b = vcl::Create<vcl::TSpeedButton>(*this, nome);
    b->SetParent(pai);
    if (*dica != '\0') {
      b->SetHint(dica);
      b->SetShowHint(true);
    }
    b->OnClick = [this, h](vcl::TObject* s) { (this->*h)(s); };
    return b;
  };
  auto saida = [this](vcl::TDBEdit* e,
                      void (TF_OrdemVendaExportacaoDetalheProduto::*h)(vcl::TObject*)) {
    e->OnExit = [this, h](vcl::TObject* s) { (this->*h)(s); };
  };

  PanelProduto = vcl::Create<vcl::TPanel>(*this, "PanelProduto");
  PanelProduto->SetParent(this);
  PanelProduto->SetAlign(vcl::TAlign::alTop);
  DBEdit1 = edit(PanelProduto, "DBEdit1", "Produto", "CODIGO_PRODUTO");
  SpeedButton1 = botao(PanelProduto, "SpeedButton1", "",
                       &TF_OrdemVendaExportacaoDetalheProduto::SpeedButton1Click);
  DBText1 = texto(PanelProduto, "DBText1", "DESC_PRODUTO");
  DBRadioGroup1 = vcl::Create<vcl::TDBRadioGroup>(*this, "DBRadioGroup1");
  DBRadioGroup1->SetParent(PanelProduto);
  DBRadioGroup1->SetCaption("Tipo Unidade");
  DBRadioGroup1->Items().Add("Peso");
  DBRadioGroup1->Items().Add("Unidade");
  DBRadioGroup1->Values().Add("P");
  DBRadioGroup1->Values().Add("U");
  DBRadioGroup1->SetDataSource(fonte);
  DBRadioGroup1->SetDataField("TIPO_UNIDADE");
  DBEdit3 = edit(PanelProduto, "DBEdit3", "Quantidade", "QUANTIDADE");
  DBCheckBox1 = vcl::Create<vcl::TDBCheckBox>(*this, "DBCheckBox1");
  DBCheckBox1->SetParent(PanelProduto);
  DBCheckBox1->SetCaption("Resumido");
  DBCheckBox1->SetValueChecked("1");
  DBCheckBox1->SetValueUnchecked("0");
  DBCheckBox1->SetDataSource(fonte);
  DBCheckBox1->SetDataField("RESUMIDO");
  DBCheckBox1->OnClick = [this](vcl::TObject* s) { DBCheckBox1Click(s); };
  DBComboBox1 =
      vcl::CreateBound<vcl::TDBComboBox>(*this, "DBComboBox1", PanelProduto, fonte, "NOME");

  Panel2 = vcl::Create<vcl::TPanel>(*this, "Panel2");
  Panel2->SetParent(this);
  Panel2->SetAlign(vcl::TAlign::alTop);
  PanelUnitFOB = vcl::Create<vcl::TPanel>(*this, "PanelUnitFOB");
  PanelUnitFOB->SetParent(Panel2);
  PanelUnitFOB->SetAlign(vcl::TAlign::alLeft);
  DBEdit4 = edit(PanelUnitFOB, "DBEdit4", "Unitário FOB", "VALOR_UNITARIO_FOB");
  DBEdit5 = edit(PanelUnitFOB, "DBEdit5", "Frete", "VALOR_FRETE");
  DBEdit2 = edit(Panel2, "DBEdit2", "Unitário Venda", "VALOR_UNITARIO");
  DBEdit6 = edit(Panel2, "DBEdit6", "Valor Total", "VALOR_TOTAL");
  DBEdit6->SetReadOnly(true);
  DBEdit6->SetTabStop(false);

  grbDadosProdutos = vcl::Create<vcl::TGroupBox>(*this, "grbDadosProdutos");
  grbDadosProdutos->SetParent(this);
  grbDadosProdutos->SetCaption("Especificação do Produto");
  vcl::TGroupBox* g = grbDadosProdutos;
  rotulo(g, "DBMemo1", "Descrição");
  DBMemo1 = vcl::CreateBound<vcl::TDBMemo>(*this, "DBMemo1", g, fonte, "DESCRICAO_PRODUTO");
  DBEdit7 = edit(g, "DBEdit7", "Embalagem Primária", "EMBALAGEM_PRIMARIA");
  DBEdit8 = edit(g, "DBEdit8", "Embalagem Secundária", "EMBALAGEM_SECUNDARIA");
  DBEdit9 = edit(g, "DBEdit9", "Etiqueta Interna", "ETIQUETA_INTERNA");
  DBEdit10 = edit(g, "DBEdit10", "Etiqueta Externa", "ETIQUETA_EXTERNA");
  DBEdit11 = edit(g, "DBEdit11", "Testeira", "TESTEIRA");
  DBEdit12 = edit(g, "DBEdit12", "Padrão Limpeza", "PADRAO_LIMPEZA");
  DBEdit13 = edit(g, "DBEdit13", "Validade", "VALIDADE");
  DBEdit14 = edit(g, "DBEdit14", "Quantidade Peças", "QUANTIDADE_PECAS");
  DBEdit16 = edit(g, "DBEdit16", "Tara", "TARA");
  DBEdit15 = edit(g, "DBEdit15", "Peso Padrão", "PESO_PADRAO");
  DBEdit18 = edit(g, "DBEdit18", "SIF/DIPOA", "SIF_DIPOA");
  // The packing texts are kept in upper case, the validity as typed.
  DBMemo1->SetCharCase(vcl::TEditCharCase::ecUpperCase);
  for (vcl::TDBEdit* e : {DBEdit7, DBEdit8, DBEdit9, DBEdit10, DBEdit11, DBEdit12, DBEdit18}) {
    e->SetCharCase(vcl::TEditCharCase::ecUpperCase);
  }
  rotulo(g, "dtArquivo", "Arquivo Etiqueta");
  dtArquivo = texto(g, "dtArquivo", "ARQUIVO");
  SpeedButton2 = botao(g, "SpeedButton2", "Carregar Arquivo",
                       &TF_OrdemVendaExportacaoDetalheProduto::SpeedButton2Click);
  SpeedButton3 = botao(g, "SpeedButton3", "Visualizar Arquivo",
                       &TF_OrdemVendaExportacaoDetalheProduto::SpeedButton3Click);
  SpeedButton4 = botao(g, "SpeedButton4", "Excluir Arquivo",
                       &TF_OrdemVendaExportacaoDetalheProduto::SpeedButton4Click);
  dbedtEtqInterna = edit(g, "dbedtEtqInterna", "Etiqueta Interna", "LAYOUT_INTERNA");
  btnEtqInterna =
      botao(g, "btnEtqInterna", "", &TF_OrdemVendaExportacaoDetalheProduto::btnEtqInternaClick);
  texto(g, "dtEtqInterna", "DESCRICAO_LAYOUT_INTERNA");
  dbedtEtqTesteira = edit(g, "dbedtEtqTesteira", "Etiqueta Testeira", "LAYOUT_TESTEIRA");
  btnEtqTesteira =
      botao(g, "btnEtqTesteira", "", &TF_OrdemVendaExportacaoDetalheProduto::btnEtqTesteiraClick);
  texto(g, "dtEtqTesteira", "DESCRICAO_LAYOUT_TESTEIRA");
  dbedtImagEtiqueta =
      edit(g, "dbedtImagEtiqueta", "Arquivo Imagem (Impressão)", "ID_IMAGEM_ETIQUETA");
  btnImagEtiqueta =
      botao(g, "btnImagEtiqueta", "", &TF_OrdemVendaExportacaoDetalheProduto::btnImagEtiquetaClick);
  texto(g, "dtImagEtiqueta", "DESC_IMAGEM_ETIQUETA");
  SpeedButton5 = botao(g, "SpeedButton5", "Visualizar Arquivo",
                       &TF_OrdemVendaExportacaoDetalheProduto::SpeedButton5Click);
  DBEdit17 = edit(g, "DBEdit17", "Ficha Técnica", "CODIGO_FICHA_TECNICA");
  btnFichaTecnica =
      botao(g, "btnFichaTecnica", "", &TF_OrdemVendaExportacaoDetalheProduto::btnFichaTecnicaClick);
  texto(g, "dtFichaTecnica", "DESC_FICHA_TECNICA");

  pnlDadosAddProduto = vcl::Create<vcl::TPanel>(*this, "pnlDadosAddProduto");
  pnlDadosAddProduto->SetParent(this);
  pnlDadosAddProduto->SetAlign(vcl::TAlign::alTop);
  DBEdit19 =
      edit(pnlDadosAddProduto, "DBEdit19", "Previsão Início Produção", "PREVISAO_INICIO_PRODUCAO");
  DBEdit20 = edit(pnlDadosAddProduto, "DBEdit20", "Previsão Embarque", "PREVISAO_EMBARQUE");
  lblNomeDocumento = vcl::Create<vcl::TLabel>(*this, "lblNomeDocumento");
  lblNomeDocumento->SetParent(pnlDadosAddProduto);
  lblNomeDocumento->SetCaption("Visualizar Ficha Técnica");

  OpenDialog1 = vcl::Create<vcl::TOpenDialog>(*this, "OpenDialog1");
  OpenDialog1->SetFilter("*.bmp|*.bmp|*.jpg|*.jpg");

  saida(DBEdit1, &TF_OrdemVendaExportacaoDetalheProduto::DBEdit1Exit);
  saida(dbedtEtqInterna, &TF_OrdemVendaExportacaoDetalheProduto::dbedtEtqInternaExit);
  saida(dbedtEtqTesteira, &TF_OrdemVendaExportacaoDetalheProduto::dbedtEtqTesteiraExit);
  saida(dbedtImagEtiqueta, &TF_OrdemVendaExportacaoDetalheProduto::dbedtImagEtiquetaExit);
  saida(DBEdit17, &TF_OrdemVendaExportacaoDetalheProduto::DBEdit17Exit);
  // The price and quantity fields recompute the item's total on leaving.
  for (vcl::TDBEdit* e : {DBEdit3, DBEdit15, DBEdit4, DBEdit5, DBEdit2}) {
    e->OnExit = [this](vcl::TObject*) { Detalhe.CalculaTotalProdutoOrdem(); };
  }

  Q_Nome = Consulta("Q_Nome",
                    "SELECT /*PROG# 7463*/ DISTINCT NOME FROM NAVIR_VEN.ORDEM_VENDA_ITEM\n"
                    " WHERE ID_ORDEM_VENDA = :id_ordem_venda AND NOME IS NOT NULL\n"
                    " ORDER BY NOME");
  Q_ArquivoEtiqueta = Consulta("Q_ArquivoEtiqueta",
                               "SELECT /*PROG# 7463*/ NOME_ARQUIVO_ETIQUETA, ARQUIVO_ETIQUETA\n"
                               "  FROM NAVIR_VEN.ORDEM_VENDA_ITEM\n"
                               " WHERE ID_ORDEM_VENDA_ITEM = :id_ordem_venda_item");
  Q_ArquivoImagem =
      Consulta("Q_ArquivoImagem",
               "SELECT /*PROG# 7463*/ ARQUIVO_IMAGEM_JPG, DESCRICAO_ARQUIVO_IMAGEM_JPG\n"
               "  FROM NAVIR_VEN.IMAGEM_ETIQUETA\n"
               " WHERE ID_IMAGEM_ETIQUETA = :id_imagem_etiqueta");
  qryTemplateExp = Consulta(
      "qryTemplateExp",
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
      "   AND LI.ID_LAYOUT_EXP(+) = T.LAYOUT_INTERNA");

  SetKeyPreview(true);
  OnKeyDown = [this](vcl::TObject* s, vcl::Word& k, vcl::TShiftState sh) { FormKeyDown(s, k, sh); };
  FirstTabField = DBEdit1;
}

void TF_OrdemVendaExportacaoDetalheProduto::FormShow(vcl::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  const rtl::Variant fob = Detalhe.ParametroExp("UTILIZA_VALOR_BASE_FOB");
  if (Detalhe.Q_ParametroExportacao->Active() && !Detalhe.Q_ParametroExportacao->IsEmpty()) {
    const bool base_fob = !fob.IsNull() && fob.AsDouble() == 1;
    PanelUnitFOB->SetVisible(base_fob);
    DBEdit2->SetEnabled(!base_fob);
    DBEdit2->SetColor(base_fob ? vcl::clMenu : vcl::clWindow);
  }
  DBCheckBox1Click(DBCheckBox1);
  HabilitaBotoesArquivo();
  gravaArquivoEtiqueta = false;
  codigoProdutoAntes.clear();
  const rtl::Variant suprimento = ValorConfiguracao("ATIVA_CAD_PRODUTO_SUPRIMENTO");
  vAtivaCadProdutoSuprimento = !suprimento.IsNull() && suprimento.AsDouble() == 1;
  grbDadosProdutos->SetVisible(false);
  const rtl::Variant especificacao = Detalhe.ParametroExp("UTILIZA_ESPECIFICACAO_PRODUTO");
  const bool usa_especificacao = !especificacao.IsNull() && especificacao.AsDouble() == 1;
  pnlDadosAddProduto->SetVisible(vAtivaCadProdutoSuprimento && usa_especificacao);
  if (pnlDadosAddProduto->Visible()) {
    SetHeight(300);
  } else if (usa_especificacao) {
    SetHeight(700);
    grbDadosProdutos->SetVisible(true);
    grbDadosProdutos->SetAlign(vcl::TAlign::alClient);
  }
}

void TF_OrdemVendaExportacaoDetalheProduto::FormKeyDown(vcl::TObject*, vcl::Word& Key,
                                                        vcl::TShiftState) {
  if (Key != vcl::VK_F3) return;
  const vcl::TWinControl* ativo = ActiveControl();
  const std::pair<const vcl::TWinControl*, vcl::TSpeedButton*> pesquisas[] = {
      {DBEdit1, SpeedButton1},
      {dbedtEtqInterna, btnEtqInterna},
      {dbedtEtqTesteira, btnEtqTesteira},
      {dbedtImagEtiqueta, btnImagEtiqueta},
      {DBEdit17, btnFichaTecnica},
  };
  for (const auto& [campo, botao] : pesquisas) {
    if (campo == ativo && Habilitado(botao)) botao->Click();
  }
}

namespace {

// The global search on `sql`, the chosen value stored in `campo` of the
// item (put into edit when needed); false when cancelled.
bool Pesquisa(db::TDataSet& item, const char* campo, const std::string& sql, int resultado,
              int padrao) {
  const rtl::Variant v =
      F_PesquisaGlobal5->Open(sql, resultado, padrao, 3, pgStyle::pgWordSearch, "");
  if (v.IsNull()) return false;
  if (item.State() == db::dsBrowse) item.Edit();
  item.FieldByName(campo).SetValue(v);
  return true;
}

// The description of the item's `campo` (by `chave` of `tabela`) into
// `descricao`, while the item is edited.
void Descricao(db::TDataSet& item, const char* tabela, const char* chave, const char* campo,
               const char* descricao) {
  if (!EmEdicao(item)) return;
  item.FieldByName(descricao).SetValue(
      BuscaValor(tabela, "DESCRICAO", chave, item.FieldByName(campo).Value()));
}

}  // namespace

void TF_OrdemVendaExportacaoDetalheProduto::SpeedButton1Click(vcl::TObject*) {
  FocaControle(DBEdit1);
  if (!Pesquisa(*Detalhe.Q_Produto, "CODIGO_PRODUTO",
                "SELECT /*PROG# 7463*/ CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\"\n"
                "  FROM NAVIR_VEN.PRODUTO",
                1, 2)) {
    return;
  }
  DBEdit1Exit(DBEdit1);
}

void TF_OrdemVendaExportacaoDetalheProduto::DBEdit1Exit(vcl::TObject*) {
  db::TDataSet& item = *Detalhe.Q_Produto;
  if (!EmEdicao(item)) return;
  const std::string codigo = rtl::Trim(DBEdit1->Text());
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
    rtl::Abort();
  }
  item.FieldByName("DESC_PRODUTO").SetValue(descricao);
  if (item.State() == db::dsInsert) CarregaTemplateProduto(codigo);
}

void TF_OrdemVendaExportacaoDetalheProduto::CarregaTemplateProduto(const std::string& Codigo) {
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
  static const Ligacao kLigacoes[] = {
      {"ID_FICHA_TECNICA", {"CODIGO_FICHA_TECNICA", "DESC_FICHA_TECNICA"}},
      {"LAYOUT_TESTEIRA", {"DESCRICAO_LAYOUT_TESTEIRA"}},
      {"LAYOUT_INTERNA", {"DESCRICAO_LAYOUT_INTERNA"}},
      {"ID_IMAGEM_ETIQUETA", {"DESC_IMAGEM_ETIQUETA"}},
  };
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
  if (!t("NOME_ARQUIVO_ETIQUETA").AsString().empty()) {
    c("NOME_ARQUIVO_ETIQUETA").SetValue(t("NOME_ARQUIVO_ETIQUETA").Value());
    c("ARQUIVO").SetValue(t("ARQUIVO").Value());
  } else {
    c("NOME_ARQUIVO_ETIQUETA").Clear();
    c("ARQUIVO").Clear();
  }
  gravaArquivoEtiqueta = !c("NOME_ARQUIVO_ETIQUETA").AsString().empty();
}

void TF_OrdemVendaExportacaoDetalheProduto::HabilitaBotoesArquivo() {
  const db::TDataSet& item = *Detalhe.Q_Produto;
  const bool tem = item.Active() && !item.FieldByName("NOME_ARQUIVO_ETIQUETA").AsString().empty();
  SpeedButton3->SetEnabled(tem);
  SpeedButton4->SetEnabled(tem);
}

void TF_OrdemVendaExportacaoDetalheProduto::SpeedButton2Click(vcl::TObject*) {
  struct Fim {
    TF_OrdemVendaExportacaoDetalheProduto& f;
    ~Fim() { f.HabilitaBotoesArquivo(); }
  } fim{*this};
  if (!OpenDialog1->Execute()) return;
  const std::string arquivo = OpenDialog1->FileName();
  const std::string extensao = std::filesystem::path(arquivo).extension().string();
  if (extensao != ".bmp" && extensao != ".jpg" && extensao != ".BMP" && extensao != ".JPG") {
    vcl::MessageDlg(" Tipo de Arquivo inválido! ", vcl::TMsgDlgType::mtError,
                    {vcl::TMsgDlgBtn::mbOK});
    return;
  }
  db::TQuery& item = *Detalhe.Q_Produto;
  if (EmEdicao(item)) {
    gravaArquivoEtiqueta = false;
    Grava();
    item.Edit();
  }
  std::string conteudo;
  {
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) throw rtl::Exception(ErroLerArquivo(arquivo));
    conteudo.assign(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
    if (entrada.bad()) throw rtl::Exception(ErroLerArquivo(arquivo));
  }
  db::TQuery grava;
  grava.SetDatabaseName("Data_Base");
  grava.SQL().SetText(
      "UPDATE /*PROG# 7463*/ NAVIR_VEN.ORDEM_VENDA_ITEM\n"
      "   SET ARQUIVO_ETIQUETA = :arquivo_etiqueta\n"
      " WHERE ID_ORDEM_VENDA_ITEM = :id_ordem_venda_item");
  grava.ParamByName("arquivo_etiqueta").SetAsBlob(std::move(conteudo));
  grava.ParamByName("id_ordem_venda_item")
      .SetValue(item.FieldByName("ID_ORDEM_VENDA_ITEM").Value());
  grava.ExecSQL();
  if (item.State() == db::dsBrowse) item.Edit();
  const std::string nome = std::filesystem::path(arquivo).filename().string();
  item.FieldByName("NOME_ARQUIVO_ETIQUETA").SetAsString(nome);
  item.FieldByName("ARQUIVO").SetAsString(nome);
  // The post writes the item at once (the detail's AfterPost).
  item.Post();
  item.Edit();
}

void TF_OrdemVendaExportacaoDetalheProduto::SpeedButton3Click(vcl::TObject*) {
  Q_ArquivoEtiqueta->Close();
  Q_ArquivoEtiqueta->ParamByName("id_ordem_venda_item")
      .SetValue(Detalhe.Q_Produto->FieldByName("ID_ORDEM_VENDA_ITEM").Value());
  Q_ArquivoEtiqueta->Open();
  if (Q_ArquivoEtiqueta->IsEmpty()) return;
  GravaEAbre(Detalhe.PastaAnexos,
             Q_ArquivoEtiqueta->FieldByName("NOME_ARQUIVO_ETIQUETA").AsString(),
             Q_ArquivoEtiqueta->FieldByName("ARQUIVO_ETIQUETA").AsString());
}

void TF_OrdemVendaExportacaoDetalheProduto::SpeedButton4Click(vcl::TObject*) {
  if (!SpeedButton4->Enabled()) return;
  db::TDataSet& item = *Detalhe.Q_Produto;
  if (item.State() == db::dsBrowse) item.Edit();
  item.FieldByName("NOME_ARQUIVO_ETIQUETA").Clear();
  item.FieldByName("ARQUIVO").Clear();
  HabilitaBotoesArquivo();
}

void TF_OrdemVendaExportacaoDetalheProduto::SpeedButton5Click(vcl::TObject*) {
  Q_ArquivoImagem->Close();
  Q_ArquivoImagem->ParamByName("id_imagem_etiqueta")
      .SetValue(Detalhe.Q_Produto->FieldByName("ID_IMAGEM_ETIQUETA").Value());
  Q_ArquivoImagem->Open();
  if (Q_ArquivoImagem->IsEmpty()) return;
  GravaEAbre(Detalhe.PastaAnexos,
             Q_ArquivoImagem->FieldByName("DESCRICAO_ARQUIVO_IMAGEM_JPG").AsString(),
             Q_ArquivoImagem->FieldByName("ARQUIVO_IMAGEM_JPG").AsString());
}

namespace {

const char* const kLayoutSQL =
    "SELECT /*PROG# 7463*/ ID_LAYOUT_EXP \"Código\", DESCRICAO \"Descrição\"\n"
    "  FROM NAVIR_VEN.LAYOUT_EXP";

}  // namespace

void TF_OrdemVendaExportacaoDetalheProduto::btnEtqInternaClick(vcl::TObject*) {
  FocaControle(dbedtEtqInterna);
  if (Pesquisa(*Detalhe.Q_Produto, "LAYOUT_INTERNA", kLayoutSQL, 1, 2)) {
    dbedtEtqInternaExit(dbedtEtqInterna);
  }
}

void TF_OrdemVendaExportacaoDetalheProduto::btnEtqTesteiraClick(vcl::TObject*) {
  FocaControle(dbedtEtqTesteira);
  if (Pesquisa(*Detalhe.Q_Produto, "LAYOUT_TESTEIRA", kLayoutSQL, 1, 2)) {
    dbedtEtqTesteiraExit(dbedtEtqTesteira);
  }
}

void TF_OrdemVendaExportacaoDetalheProduto::btnImagEtiquetaClick(vcl::TObject*) {
  FocaControle(dbedtImagEtiqueta);
  if (Pesquisa(*Detalhe.Q_Produto, "ID_IMAGEM_ETIQUETA",
               "SELECT /*PROG# 7463*/ ID_IMAGEM_ETIQUETA \"Código\", DESCRICAO \"Descrição\"\n"
               "  FROM NAVIR_VEN.IMAGEM_ETIQUETA",
               1, 2)) {
    dbedtImagEtiquetaExit(dbedtImagEtiqueta);
  }
}

void TF_OrdemVendaExportacaoDetalheProduto::btnFichaTecnicaClick(vcl::TObject*) {
  FocaControle(DBEdit17);
  if (Pesquisa(*Detalhe.Q_Produto, "CODIGO_FICHA_TECNICA",
               "SELECT /*PROG# 7463*/ DESCRICAO \"Descrição\", CODIGO_FICHA_TECNICA \"Código\"\n"
               "  FROM NAVIR_PCP.FICHA_TECNICA\n"
               " WHERE TIPO = 'P'",
               2, 1)) {
    DBEdit17Exit(DBEdit17);
  }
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
  Descricao(*Detalhe.Q_Produto, "NAVIR_VEN.IMAGEM_ETIQUETA", "ID_IMAGEM_ETIQUETA",
            "ID_IMAGEM_ETIQUETA", "DESC_IMAGEM_ETIQUETA");
}

void TF_OrdemVendaExportacaoDetalheProduto::DBEdit17Exit(vcl::TObject*) {
  Descricao(*Detalhe.Q_Produto, "NAVIR_PCP.FICHA_TECNICA", "CODIGO_FICHA_TECNICA",
            "CODIGO_FICHA_TECNICA", "DESC_FICHA_TECNICA");
}

void TF_OrdemVendaExportacaoDetalheProduto::DBCheckBox1Click(vcl::TObject*) {
  DBComboBox1->Items().Clear();
  if (!DBCheckBox1->Checked()) {
    DBComboBox1->SetEnabled(false);
    DBComboBox1->SetColor(vcl::clMenu);
    return;
  }
  DBComboBox1->SetEnabled(true);
  DBComboBox1->SetColor(vcl::clWindow);
  Q_Nome->Close();
  Q_Nome->ParamByName("id_ordem_venda")
      .SetValue(Detalhe.Lista.MainTable->FieldByName("ID_ORDEM_VENDA").Value());
  Q_Nome->Open();
  for (Q_Nome->First(); !Q_Nome->Eof(); Q_Nome->Next()) {
    DBComboBox1->Items().Add(Q_Nome->FieldByName("NOME").AsString());
  }
}
