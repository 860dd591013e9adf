// The host's certificate forms: components, captions, presets, queries and
// report settings.
#include "host/certificado.h"

#include <memory>
#include <string>

#include "vcl/comctrls.h"

namespace host {
namespace {

// The host's queries name its own database object "Data_Base".
constexpr const char* kDataBase = "Data_Base";

template <typename Form>
db::TQuery* Consulta(Form& form, std::initializer_list<const char*> linhas) {
  auto q = std::make_unique<db::TQuery>();
  q->SetDatabaseName(kDataBase);
  for (const char* linha : linhas) q->SQL().Add(linha);
  return form.Own(std::move(q));
}

// A control of class T named `name` on `parent`, with a label of `caption`
// beside it when a caption is given.
template <typename T>
T* Controle(vcl::TCustomForm& form, vcl::TWinControl& parent, const char* name,
            const char* caption = nullptr) {
  T* control = vcl::Create<T>(form, name);
  control->SetParent(&parent);
  if (caption != nullptr) {
    auto* label = vcl::Create<vcl::TLabel>(form, std::string("lbl_") + name);
    label->SetParent(&parent);
    label->SetCaption(caption);
    if constexpr (std::is_base_of_v<vcl::TWinControl, T>) label->SetFocusControl(control);
  }
  return control;
}

vcl::TEdit* Edit(vcl::TCustomForm& form, vcl::TWinControl& parent, const char* name,
                 const char* caption, const char* text = "") {
  auto* edit = Controle<vcl::TEdit>(form, parent, name, caption);
  edit->SetText(text);
  return edit;
}

vcl::TTabSheet* Pagina(vcl::TCustomForm& form, vcl::TPageControl& pages, const char* name,
                       const char* caption) {
  auto* sheet = vcl::Create<vcl::TTabSheet>(form, name);
  sheet->SetPageControl(&pages);
  sheet->SetCaption(caption);
  return sheet;
}

// A report component of `form` with the host's settings.
template <typename Form>
textprint::TRDprint* Relatorio(Form& form, int linhas, int colunas, textprint::Pitch pitch,
                               textprint::PrinterModel model) {
  auto rd = std::make_unique<textprint::TRDprint>();
  rd->SetTamanhoQteLinhas(linhas);
  rd->SetTamanhoQteColunas(colunas);
  rd->SetTamanhoQteLPP(textprint::LinesPerInch::Six);
  rd->SetFonteTamanhoPadrao(pitch);
  rd->SetModel(model);
  return form.Own(std::move(rd));
}

void ItensDocumento(vcl::TcxRadioGroup& radio) {
  radio.Items().SetText("Guia de Trânsito\nCertificado Sanitário\nCertificado Adicional");
}

}  // namespace

void RDprint1NewPage(TF_CertificadoInspecao&, int) {}

TF_CertificadoInspecao* CriaCertificadoInspecao(vcl::TComponent& owner) {
  auto* f = vcl::Create<TF_CertificadoInspecao>(owner, "F_CertificadoInspecao");
  f->SetCaption("Certificado de Inspeção");

  f->Q_Relatorio = Consulta(
      *f,
      {
          "SELECT G.SEQUENCIAL_PEDIDO, G.SEQUENCIAL_PRODUTO, PR.DESCRICAO, PR.NATUREZA_VOLUME,",
          "       (SELECT NVL(SUM(LE.PESO), 0)",
          "          FROM NAVIR_VEN.ITEM_PEDIDO IP, NAVIR_VEN.ITEM_PEDIDO_LOTE IPL,",
          "               NAVIR_PCP.LOTE_ENTRADA LE",
          "         WHERE IP.SEQUENCIAL_PEDIDO = G.SEQUENCIAL_PEDIDO",
          "           AND IP.SEQUENCIAL_PRODUTO = G.SEQUENCIAL_PRODUTO",
          "           AND IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO",
          "           AND LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE) PESO,",
          "       (SELECT COUNT(*)",
          "          FROM NAVIR_VEN.ITEM_PEDIDO IP, NAVIR_VEN.ITEM_PEDIDO_LOTE IPL,",
          "               NAVIR_PCP.LOTE_ENTRADA LE",
          "         WHERE IP.SEQUENCIAL_PEDIDO = G.SEQUENCIAL_PEDIDO",
          "           AND IP.SEQUENCIAL_PRODUTO = G.SEQUENCIAL_PRODUTO",
          "           AND IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO",
          "           AND LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE) QUANTIDADE,",
          "       DECODE(T.PRIMEIRA, T.ULTIMA, TO_CHAR(T.PRIMEIRA),",
          "              T.PRIMEIRA || ' a ' || T.ULTIMA) NOTAS,",
          "       DECODE(G.CLIENTES, 1, C.NOME, 'DIVERSOS') CONSIGNATARIO,",
          "       DECODE(G.CLIENTES, 1, C.CIDADE || ' - ' || C.UF, 'DIVERSOS') DESTINO,",
          "       E.CODIGO_EMPRESA, E.CIDADE, E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE,",
          "       E.RAZAO_SOCIAL REMETENTE, E.RAZAO_SOCIAL EMBARCADOR, E.NOME_FANTASIA,",
          "       E.SIF SIF_EMPRESA, E.ESTABELECIMENTO_ORIGEM, NVL(T.MARCA, ' ') MARCA,",
          "       'Rodoviario - ' || ' PLACA: ' || V.PLACA MEIO_TRANSPORTE, V.PLACA PLACA_VEICULO,",
          "       V.PLACA || DECODE(R.PLACA_CARRETA, NULL, NULL, '/' || R.PLACA_CARRETA) PLACAS,",
          "       TO_CHAR(R.DATA_SAIDA, 'HH24:MI') HORA_LACRE, :P_NUMERO_LACRE NUMERO_LACRE,",
          "       G.DATA_EMISSAO, PR.SIF, P.OBSERVACAO_CERTIFICADO,",
          "       G.NUMERO_VOLUMES, PR.EMBALAGEM,",
          "       (SELECT DECODE(MIN(LE.DATA_PRODUCAO), NULL, NULL,",
          "                      'PRODUCAO: ' || TO_CHAR(MIN(LE.DATA_PRODUCAO), 'DD/MM/YYYY') ||",
          "                      ' VALIDADE: ' || TO_CHAR(MAX(LE.DATA_VALIDADE), 'DD/MM/YYYY'))",
          "          FROM NAVIR_VEN.ITEM_PEDIDO IP, NAVIR_VEN.ITEM_PEDIDO_LOTE IPL,",
          "               NAVIR_PCP.LOTE_ENTRADA LE",
          "         WHERE IP.SEQUENCIAL_PEDIDO = G.SEQUENCIAL_PEDIDO",
          "           AND IP.SEQUENCIAL_PRODUTO = G.SEQUENCIAL_PRODUTO",
          "           AND IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO",
          "           AND LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE) "
          "producao_validade_produto",
          "  FROM (SELECT N.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_PRODUTO,",
          "               COUNT(DISTINCT N.CODIGO_CLIENTE) CLIENTES,",
          "               MIN(N.DATA_EMISSAO) DATA_EMISSAO,",
          "               NVL(SUM(I.NUMERO_VOLUMES), 0) NUMERO_VOLUMES",
          "          FROM NAVIR_MAT.NOTA_SAIDA N, NAVIR_VEN.ITEM_SAIDA_PRODUTO I",
          "         WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA",
          "           AND N.SITUACAO IN ('G', 'I')",
          "           AND N.SEQUENCIAL_PEDIDO IN",
          "               (SELECT NUMERO FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 0)",
          "         GROUP BY N.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_PRODUTO) G,",
          "       (SELECT MIN(N.NUMERO_NOTA) PRIMEIRA, MAX(N.NUMERO_NOTA) ULTIMA,",
          "               MAX(N.MARCA) MARCA",
          "          FROM NAVIR_MAT.NOTA_SAIDA N",
          "         WHERE N.SITUACAO IN ('G', 'I')",
          "           AND N.SEQUENCIAL_PEDIDO IN",
          "               (SELECT NUMERO FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 0)) T,",
          "       NAVIR_VEN.PEDIDO P, NAVIR_VEN.PRODUTO PR, NAVIR_VEN.CLIENTE C,",
          "       NAVIR_FIS.EMPRESA E, NAVIR_VEN.ROMANEIO R, NAVIR_GER.VEICULO V",
          " WHERE P.SEQUENCIAL_PEDIDO = G.SEQUENCIAL_PEDIDO",
          "   AND PR.SEQUENCIAL_PRODUTO = G.SEQUENCIAL_PRODUTO",
          "   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE",
          "   AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
          "   AND R.SEQUENCIAL_ROMANEIO (+) = P.SEQUENCIAL_ROMANEIO",
          "   AND V.SEQUENCIAL_VEICULO (+) = R.SEQUENCIAL_VEICULO",
          " ORDER BY PR.DESCRICAO, G.SEQUENCIAL_PEDIDO, G.SEQUENCIAL_PRODUTO",
      });
  f->Q_Empresa = Consulta(
      *f,
      {
          "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL NOME_EMPRESA, E.CIDADE || ' - ' || E.UF CIDADE",
          "  FROM NAVIR_FIS.EMPRESA E",
          " WHERE NAVIR.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1",
          " ORDER BY E.RAZAO_SOCIAL",
      });
  f->Q_Pedidos = Consulta(*f, {
                                  "SELECT * FROM NAVIR_VEN.V_PEDIDO",
                                  "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio",
                                  "ORDER BY ORDEM_CARREGAMENTO",
                              });
  f->UpdateSqlPedidos = f->Own(std::make_unique<db::TUpdateSQL>());
  f->UpdateSqlPedidos->SetName("UpdateSqlPedidos");
  f->UpdateSqlPedidos->ModifySQL().Add(
      "UPDATE NAVIR_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = :OBSERVACAO_CERTIFICADO");
  f->UpdateSqlPedidos->ModifySQL().Add("WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO");
  f->Q_Pedidos->SetUpdateObject(f->UpdateSqlPedidos);
  f->Q_Verifica_Imprime_Dados = Consulta(
      *f, {
              "SELECT IMPRIME_DADOS_CERTIFICADO, SOMA_FRETE_NOTA FROM NAVIR_VEN.PARAMETROS",
              "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
          });
  f->Q_SIF = Consulta(
      *f, {
              "SELECT /*PRG# 247*/ DISTINCT sif",
              "  FROM (SELECT TO_CHAR(PL.SIF) SIF",
              "          FROM NAVIR_VEN.ITEM_PEDIDO IP, NAVIR_VEN.ITEM_PEDIDO_LOTE IPL,",
              "               NAVIR_PCP.LOTE_ENTRADA LE, NAVIR_PCP.LINHA_PRODUCAO LP,",
              "               NAVIR_PCP.PLANTA PL",
              "         WHERE IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO",
              "           AND LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE",
              "           AND LP.ID_LINHA_PRODUCAO = LE.ID_LINHA_PRODUCAO",
              "           AND PL.CODIGO_PLANTA = LP.CODIGO_PLANTA",
              "           AND IP.SEQUENCIAL_PEDIDO IN",
              "               (SELECT NUMERO FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 0)",
              "        UNION ALL",
              "        SELECT TO_CHAR(E.SIF) SIF",
              "          FROM NAVIR_VEN.ITEM_PEDIDO IP, NAVIR_VEN.PEDIDO P, NAVIR_FIS.EMPRESA E",
              "         WHERE P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO",
              "           AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
              "           AND IP.SEQUENCIAL_PEDIDO IN",
              "               (SELECT NUMERO FROM NAVIR.CLAUSULA_IN WHERE CHAVE = 0)",
              "           AND NOT EXISTS (SELECT 1 FROM NAVIR_VEN.ITEM_PEDIDO_LOTE IPL",
              "                            WHERE IPL.SEQUENCIAL_ITEM_PEDIDO = "
              "IP.SEQUENCIAL_ITEM_PEDIDO))",
              " ORDER BY sif",
          });
  f->Q_Romaneio = Consulta(*f, {
                                   "SELECT R.SEQUENCIAL_ROMANEIO, R.DATA_ROMANEIO,",
                                   "       COUNT(DISTINCT N.SEQUENCIAL_PEDIDO) PEDIDOS,",
                                   "       COUNT(DISTINCT N.SEQUENCIAL_NOTA_SAIDA) NOTAS_FISCAIS",
                                   "  FROM NAVIR_VEN.ROMANEIO R, NAVIR_MAT.NOTA_SAIDA N",
                                   " WHERE N.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO",
                                   "   AND N.SITUACAO IN ('G', 'I')",
                                   "   AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA",
                                   "   AND R.DATA_ROMANEIO BETWEEN :DATA_INICIAL AND :DATA_FINAL",
                                   " GROUP BY R.SEQUENCIAL_ROMANEIO, R.DATA_ROMANEIO",
                                   " ORDER BY R.DATA_ROMANEIO DESC, R.SEQUENCIAL_ROMANEIO",
                               });
  f->Q_Paramentros_Impressao = Consulta(
      *f,
      {
          "SELECT NVL(SERIE, 1) SERIE, NVL(GRAUS, 0) GRAUS, NVL(VIAS, 3) VIAS, INFORMAR_NUMERO_SIF",
          "  FROM NAVIR_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
      });
  f->Q_Obs_Certificado_Insp =
      Consulta(*f, {
                       "SELECT OBSERVACAO_CERTIFICADO_INSP FROM NAVIR_VEN.PARAMETROS",
                       "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
                   });
  f->DS_Pedidos = f->Own(std::make_unique<db::TDataSource>(f->Q_Pedidos));
  f->DS_Romaneio = f->Own(std::make_unique<db::TDataSource>(f->Q_Romaneio));

  f->RDprint1 = Relatorio(*f, 44, 160, textprint::Pitch::S17cpp, textprint::PrinterModel::Epson);
  f->RDprint2 = Relatorio(*f, 50, 132, textprint::Pitch::S10cpp, textprint::PrinterModel::HP);
  vcl::ComponentRef<TF_CertificadoInspecao> ref(f);
  f->RDprint1->OnNewPage = [ref](int page) {
    if (TF_CertificadoInspecao* form = ref.Get()) RDprint1NewPage(*form, page);
  };

  f->VexlorRadioGroup1 = Controle<vcl::TcxRadioGroup>(*f, *f, "VexlorRadioGroup1");
  ItensDocumento(*f->VexlorRadioGroup1);
  f->VexlorRadioGroup1->SetItemIndex(1);
  f->DBGrid2 = Controle<vcl::TDBGrid>(*f, *f, "DBGrid2");
  f->DBGrid2->SetDataSource(f->DS_Pedidos);
  f->DBGrid2->SetOptions({vcl::TDBGridOption::dgTitles, vcl::TDBGridOption::dgIndicator,
                          vcl::TDBGridOption::dgColLines, vcl::TDBGridOption::dgRowLines,
                          vcl::TDBGridOption::dgRowSelect, vcl::TDBGridOption::dgMultiSelect});
  f->b_seleciona = Controle<vcl::TButton>(*f, *f, "b_seleciona");
  f->b_seleciona->SetCaption("S&elecionar tudo");
  f->edSerie = Edit(*f, *f, "edSerie", "Série", "0");
  f->edGrau1 = Edit(*f, *f, "edGrau1", "Graus", "0");
  f->edGrau2 = Edit(*f, *f, "edGrau2", nullptr, "GRAUS");
  f->edVias = Controle<TNumEdit>(*f, *f, "edVias", "Vias");
  f->edVias->SetDecimals(0);
  f->edCertificado = Controle<TNumEdit>(*f, *f, "edCertificado", "Certificado");
  f->edCertificado->SetDecimals(0);
  // The document number goes to the form's 32-bit NumeroDocumento and onto
  // the printed lots (NUMBER(10)).
  f->edCertificado->SetMinValue(0);
  f->edCertificado->SetMaxValue(2147483647);
  f->edit_notas = Edit(*f, *f, "edit_notas", "Notas");
  f->edit_consignatario = Edit(*f, *f, "edit_consignatario", "Consignatário");
  f->edit_destino = Edit(*f, *f, "edit_destino", "Destino");
  f->edit_endereco = Edit(*f, *f, "edit_endereco", "Endereço");
  f->CheckBox1 = Controle<vcl::TCheckBox>(*f, *f, "CheckBox1");
  f->CheckBox1->SetCaption("Imprime Data de Validade");
  f->edtNLacre = Edit(*f, *f, "edtNLacre", "N° Lacre");
  f->VexlorDateTimeEdit3 = Controle<vcl::TcxTimeEdit>(*f, *f, "VexlorDateTimeEdit3", "Hora Lacre");
  f->EdtSIF = Edit(*f, *f, "EdtSIF", "SIF");
  auto* grupo = Controle<vcl::TGroupBox>(*f, *f, "GroupBox1");
  grupo->SetCaption("Menor e Maior Data de Produção e de Validade");
  f->DBMemo1 = Controle<vcl::TDBMemo>(*f, *grupo, "DBMemo1");
  f->DBMemo1->SetDataSource(f->DS_Pedidos);
  f->DBMemo1->SetDataField("OBSERVACAO_CERTIFICADO");
  f->edObsGeral = Edit(*f, *f, "edObsGeral", "Observação Geral");
  f->edit_embarcador = Edit(*f, *f, "edit_embarcador", "Embarcador");
  f->edit_remetente = Edit(*f, *f, "edit_remetente", "Remetente");
  f->edit_data_emissao = Controle<vcl::TcxDateEdit>(*f, *f, "edit_data_emissao", "Data Emissão");
  f->CheckBox2 = Controle<vcl::TCheckBox>(*f, *f, "CheckBox2");
  f->CheckBox2->SetCaption("Com Desdobramento de Transferência");

  auto* paginas = Controle<vcl::TPageControl>(*f, *f, "PageControl1");
  vcl::TTabSheet* observacoes = Pagina(*f, *paginas, "TabSheet1", "Obserações");
  f->Memo1 = Controle<vcl::TMemo>(*f, *observacoes, "Memo1", "Observações Corpo");
  f->Memo1->SetText("");
  // Lines() breaks the observation at the width the guides print it in
  // (see docs/decisions.md).
  f->Memo1->SetCharsPerLine(67);
  vcl::TTabSheet* desdobramento =
      Pagina(*f, *paginas, "TabSheet2", "Desdobramento de Transferência");
  f->edtPontoEmbarque = Edit(*f, *desdobramento, "edtPontoEmbarque", "Ponto Embarque");
  f->edtMarca = Edit(*f, *desdobramento, "edtMarca", "Marca ou Letreiro");
  f->edtEstabelecimentoOrigem =
      Edit(*f, *desdobramento, "edtEstabelecimentoOrigem", "Estabelecimento de Origem");
  f->edtRemetente = Edit(*f, *desdobramento, "edtRemetente", "Remetente");
  f->edtEmbarcador = Edit(*f, *desdobramento, "edtEmbarcador", "Embarcador");
  return f;
}

TF_CertificadoInspecaoAvulsa* CriaCertificadoInspecaoAvulsa(vcl::TComponent& owner) {
  auto* f = vcl::Create<TF_CertificadoInspecaoAvulsa>(owner, "F_CertificadoInspecaoAvulsa");
  f->SetCaption("Certificado Inspeção Avulsa");
  f->Edit8 = Edit(*f, *f, "Edit8", "Nota Fiscal Nº ");
  f->Edit9 = Edit(*f, *f, "Edit9", "Série");
  f->Edit12 = Edit(*f, *f, "Edit12", "Ponto de Embarque:");
  f->Edit13 = Edit(*f, *f, "Edit13", "Remetente:");
  f->Edit1 = Edit(*f, *f, "Edit1", "Marca ou Letreiro:");
  f->Edit2 = Edit(*f, *f, "Edit2", "Consignatário:");
  f->B_Consignatario = Controle<vcl::TButton>(*f, *f, "B_Consignatario");
  f->Edit14 = Edit(*f, *f, "Edit14", "Estabelecimento de Origem:");
  f->Edit15 = Edit(*f, *f, "Edit15", "Embarcador:");
  f->Edit3 = Edit(*f, *f, "Edit3", "Meio de Transporte:", "PLACA: ");
  f->Edit4 = Edit(*f, *f, "Edit4", "Destino:");
  f->Edit5 = Edit(*f, *f, "Edit5", "Hora de Lacração do veículo:", "00:00:00");
  f->Edit6 = Edit(*f, *f, "Edit6", "Nº dop Lacre:");
  f->Edit7 = Edit(*f, *f, "Edit7", "Quantidade de via(s):", "03");
  f->Edit10 = Edit(*f, *f, "Edit10", "Graus", "0");
  f->Edit11 = Edit(*f, *f, "Edit11", nullptr, "GRAUS");
  f->Memo1 = Controle<vcl::TMemo>(*f, *f, "Memo1", "Observação");
  f->Memo1->SetText("");

  f->Q_Certificado_Avulsa = Consulta(
      *f, {
              "SELECT T.SEQUENCIAL, T.SEQUENCIAL_PRODUTO,",
              "       NVL(C.DESCRICAO, NVL(P.DESCRICAO_CERTIFICADO, P.DESCRICAO)) DESCRICAO,",
              "       T.PESO, T.VOLUME, T.NATUREZA",
              "  FROM NAVIR_VEN.TEMP_CERTIFICADO_AVULSA T, NAVIR_VEN.PRODUTO P,",
              "       NAVIR_VEN.COMPOSICAO_CERTIFICADO C",
              " WHERE P.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO",
              "   AND C.SEQUENCIAL_PRODUTO (+) = T.SEQUENCIAL_PRODUTO",
              " ORDER BY T.SEQUENCIAL",
          });
  f->UpdateSQL1 = f->Own(std::make_unique<db::TUpdateSQL>());
  f->UpdateSQL1->SetName("UpdateSQL1");
  f->UpdateSQL1->InsertSQL().Add(
      "INSERT INTO NAVIR_VEN.TEMP_CERTIFICADO_AVULSA (SEQUENCIAL, SEQUENCIAL_PRODUTO, PESO, "
      "VOLUME, NATUREZA)");
  f->UpdateSQL1->InsertSQL().Add(
      "VALUES (:SEQUENCIAL, :SEQUENCIAL_PRODUTO, :PESO, :VOLUME, :NATUREZA)");
  f->UpdateSQL1->ModifySQL().Add(
      "UPDATE NAVIR_VEN.TEMP_CERTIFICADO_AVULSA SET SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO,");
  f->UpdateSQL1->ModifySQL().Add("PESO = :PESO, VOLUME = :VOLUME, NATUREZA = :NATUREZA");
  f->UpdateSQL1->ModifySQL().Add("WHERE SEQUENCIAL = :OLD_SEQUENCIAL");
  f->UpdateSQL1->DeleteSQL().Add(
      "DELETE FROM NAVIR_VEN.TEMP_CERTIFICADO_AVULSA WHERE SEQUENCIAL = :OLD_SEQUENCIAL");
  f->Q_Certificado_Avulsa->SetUpdateObject(f->UpdateSQL1);
  f->DS_Certificado_Avulsa = f->Own(std::make_unique<db::TDataSource>(f->Q_Certificado_Avulsa));
  f->DBGrid1 = Controle<vcl::TDBGrid>(*f, *f, "DBGrid1");
  f->DBGrid1->SetDataSource(f->DS_Certificado_Avulsa);
  f->B_Adiciona = Controle<vcl::TButton>(*f, *f, "B_Adiciona");
  f->B_Altera = Controle<vcl::TButton>(*f, *f, "B_Altera");
  f->B_Exclui = Controle<vcl::TButton>(*f, *f, "B_Exclui");
  f->Q_Empresa = Consulta(*f, {
                                  "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL NOME_EMPRESA,",
                                  "       E.CIDADE || ' - ' || E.UF DESCRICAO_CIDADE",
                                  "  FROM NAVIR_FIS.EMPRESA E",
                                  " WHERE NAVIR.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1",
                                  " ORDER BY E.RAZAO_SOCIAL",
                              });
  f->RDprint1 = Relatorio(*f, 44, 160, textprint::Pitch::S17cpp, textprint::PrinterModel::Epson);
  f->VexlorRadioGroup1 = Controle<vcl::TcxRadioGroup>(*f, *f, "VexlorRadioGroup1");
  ItensDocumento(*f->VexlorRadioGroup1);
  f->VexlorRadioGroup1->SetItemIndex(1);
  return f;
}

}  // namespace host
