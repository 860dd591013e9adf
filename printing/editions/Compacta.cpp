// The compact family's procedure: product-kind check, geometry, header
// values, document type, lot stamp, the item rows with a page break when the
// item area is used up, the observation and the last footer.
#include "Compacta.h"

#include <optional>

#include "Observacao.h"
#include "Rotinas.h"
#include "U_NAVIR.h"
#include "detail/consulta.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "rtl/utf8.h"
#include "vcl/dialogs.h"

namespace compacta {

namespace {

using framework::detail::NovaConsulta;

constexpr const char* kContinua = "CONTINUA...";
constexpr const char* kFinalizado = "FINALIZADO   ";

// Adds the statement one element per SQL line, in the order given. The caller owns the query, and
// both callers keep it in a local, so it goes away when they return or throw.
std::unique_ptr<db::TQuery> Consulta(const std::vector<std::string>& linhas) {
  auto q = NovaConsulta({});
  for (const std::string& linha : linhas) q->SQL().Add(linha);
  return q;
}

bool NaoVazio(const std::string& texto) { return !rtl::Trim(texto).empty(); }

std::string Inicio(const std::string& texto, std::size_t n) { return rtl::Utf8Substr(texto, 0, n); }

// `texto` followed by `caracter` up to `largura` characters.
std::string Preenche(const std::string& texto, char32_t caracter, int largura) {
  // The gap is counted in characters, not bytes: "Observação" has 10 characters in 12 bytes, so a
  // width of 126 adds 116 fill characters.
  return texto + ReplicaCaracter(caracter, largura - static_cast<int>(rtl::Utf8Length(texto)));
}

// A null setting counts as not "METODO_C". RodapeProprio asks again at each footer whose layout
// has le_metodo, so the answer may differ between two footers of one print.
bool MetodoC() {
  const rtl::Variant metodo = ValorConfiguracao("calculo_faturamento");
  return !metodo.IsNull() && metodo.AsString() == "METODO_C";
}

// The statements of an edition, line by line as the edition sends them.
std::vector<std::string> LinhasTipoProduto(const Edicao& edicao) {
  // The orders come from NAVIR.CLAUSULA_IN under key 0, which must be filled before the print
  // starts. A null COMESTIVEL counts as 0, the same as a product marked 0.
  return {
      "SELECT /*PRG#" + std::to_string(edicao.tag_produto) +
          "*/ DISTINCT NVL(PROD.COMESTIVEL, 0) COMESTIVEL ",
      "  FROM NAVIR_MAT.NOTA_SAIDA         NOTA,",
      "       NAVIR_VEN.ITEM_SAIDA_PRODUTO ITEM,",
      "       NAVIR_VEN.PRODUTO            PROD",
      " WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA",
      "   AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO",
      "   AND NOTA.SEQUENCIAL_PEDIDO in (SELECT NUMERO FROM NAVIR.CLAUSULA_IN WHERE CHAVE=0)",
  };
}

// A PL/SQL block that walks the lots of the listed orders and updates them one by one. A lot
// qualifies when its CODIGO_SIF equals the SIF of the order's own company, compared as text
// through TO_CHAR; lots from other plants keep their document fields. Carimba binds the two
// parameters.
std::vector<std::string> LinhasCarimbo(const Edicao& edicao) {
  return {
      "BEGIN",
      edicao.tag_carimbo ? "FOR REG IN (SELECT /*PRG# 6111*/ LE.ID_LOTE_ENTRADA"
                         : "FOR REG IN (SELECT LE.ID_LOTE_ENTRADA",
      "              FROM NAVIR_FIS.EMPRESA E,",
      "                   NAVIR_VEN.PEDIDO P,",
      "                   NAVIR_VEN.ITEM_PEDIDO IP,",
      "                   NAVIR_VEN.ITEM_PEDIDO_LOTE IPL,",
      "                   NAVIR_PCP.LOTE_ENTRADA LE",
      "             WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
      "               AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO",
      "               AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO",
      "               AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE",
      "               AND TO_CHAR(E.SIF) = LE.CODIGO_SIF",
      "               AND IP.SEQUENCIAL_PEDIDO IN (select numero from navir.clausula_in where "
      "chave = 0))",
      " LOOP",
      "   UPDATE NAVIR_PCP.LOTE_ENTRADA",
      "      SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO,",
      "          NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO",
      "    WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;",
      " END LOOP;",
      "END;",
  };
}

// The working state of one print.
class Impressao {
 public:
  Impressao(TF_CertificadoInspecao*& form, const Edicao& edicao) : form_(form), e_(edicao) {}

  void Executa();

 private:
  TF_CertificadoInspecao& F() { return *form_; }
  db::TQuery& Relatorio() { return *form_->Q_Relatorio; }
  // Reads the row the report query stands on at that moment. During a break inside Itens that is
  // the row about to be printed, because Next has already run.
  std::string Coluna(const char* nome) { return Relatorio().FieldByName(nome).AsString(); }
  void Texto(int linha, int coluna, const std::string& texto, std::uint16_t fonte = 64) {
    form_->RDprint1->EscreveTextoFonte(linha, coluna, texto, fonte);
  }
  int Usadas() const { return linha_ - l_->primeira_linha; }

  int TipoProduto();
  void Cabecalho();
  void Carimba();
  void Itens();
  void Testa(bool nos_itens);
  void QuebraPagina(Quebra ordem, bool zera_totais);
  void ImprimeRodape();
  void RodapeProprio(const Rodape& r);
  void ListaSIF(int linha, int coluna, const char* prefixo);
  std::optional<std::string> TextoItem(Item item);
  std::string ObservacaoPedido(int fatia);
  void ObservacaoFatias();
  void LinhaEstrelas();
  void ObservacaoOrimbu();
  void ObservacaoLinhasMemo();

  // A reference to the caller's pointer, not a copy of it: the caller's variable must outlive this
  // object.
  TF_CertificadoInspecao*& form_;
  const Edicao& e_;
  // Null until Executa picks the layout; the row counter, the page tests and the footers depend on
  // it.
  const Layout* l_ = nullptr;
  int linha_ = 0;
  // The last line Itens wrote, validity line included. It survives the reset of linha_, so
  // "CONTINUA..." and "FINALIZADO" can still be placed beside the last item.
  int ultima_linha_ = 0;
  // Items over the whole print; a page break does not reset it, and validity lines are not
  // counted.
  int impressas_ = 0;
  // Weight and quantity since the last reset. A break inside the items clears them, which makes
  // them page totals; a later break clears them only with zera_totais_resto.
  double peso_ = 0;
  double quantidade_ = 0;
  bool metodo_rodape_ = false;  // the billing method the running block read
  // Taken from the first row and the edits by Cabecalho. Sender, shipper and emissao_ are filled
  // only for Completo and CompletoCortado and otherwise keep their initial values, so a footer
  // item that uses them needs one of those header kinds.
  std::string consignatario_, destino_, remetente_, embarcador_;
  rtl::TDateTime emissao_;
};

// Gives the COMESTIVEL value that Executa uses to choose a layout. With no product it shows the
// message and throws EAbort, which ends the print before the lots are stamped or a text is
// written.
int Impressao::TipoProduto() {
  auto q = Consulta(LinhasTipoProduto(e_));
  q->Open();
  if (q->IsEmpty()) {
    // Releases the query before the dialog, which waits for the user.
    q.reset();
    vcl::MessageDlg(dual_layout::SemProdutos(), vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    throw rtl::EAbort();
  }
  return static_cast<int>(q->FieldByName("COMESTIVEL").AsInteger());
}

// Puts the report on its first row, which the header values and Executa's later read of
// OBSERVACAO_CERTIFICADO rely on.
void Impressao::Cabecalho() {
  Relatorio().First();
  const std::string digitado = F().edit_consignatario->Text();
  const std::string da_linha = Coluna("CONSIGNATARIO");
  // An edit holding only blanks counts as not filled in. SobrepoeAparado drops the blanks around
  // the typed name, while the other overriding kinds keep them.
  switch (e_.cabecalho) {
    case Cabecalho::PrimeiraLinha:
      consignatario_ = da_linha;
      break;
    case Cabecalho::SobrepoeAparado:
      consignatario_ = NaoVazio(digitado) ? rtl::Trim(digitado) : da_linha;
      break;
    case Cabecalho::Sobrepoe:
    case Cabecalho::Completo:
    case Cabecalho::CompletoCortado:
      consignatario_ = NaoVazio(digitado) ? digitado : da_linha;
      break;
  }
  // The cut applies to a typed name and to the row's name alike: a name of 40 characters keeps its
  // first 34.
  if (e_.cabecalho == Cabecalho::CompletoCortado) consignatario_ = Inicio(consignatario_, 34);
  destino_ = Coluna("DESTINO");
  if (e_.cabecalho == Cabecalho::Completo || e_.cabecalho == Cabecalho::CompletoCortado) {
    auto escolhe = [this](vcl::TEdit* edit, const char* coluna) {
      return NaoVazio(edit->Text()) ? edit->Text() : Coluna(coluna);
    };
    remetente_ = escolhe(F().edit_remetente, "REMETENTE");
    embarcador_ = escolhe(F().edit_embarcador, "EMBARCADOR");
    // A date of 0 or less means none was entered, and today is used.
    emissao_ = F().edit_data_emissao->Date() > 0 ? rtl::TDateTime(F().edit_data_emissao->Date())
                                                 : rtl::Date();
  }
}

// Writes to the database as part of printing, before the first item row. An empty report leaves
// the lots untouched.
void Impressao::Carimba() {
  // Index 0 gives "G"; another index, including -1 for no selection, gives "C".
  const std::string tipo = F().VexlorRadioGroup1->ItemIndex() == 0 ? "G" : "C";
  if (Relatorio().IsEmpty()) return;
  auto q = Consulta(LinhasCarimbo(e_));
  q->ParamByName("TIPO_DOCUMENTO").SetAsString(tipo);
  q->ParamByName("NUMERO_DOCUMENTO").SetAsInteger(F().NumeroDocumento);
  q->ExecSQL();
}

// Called before a row is written, so a page is broken only when something more has to go on it.
// The items and the rest have their own break order and limit.
void Impressao::Testa(bool nos_itens) {
  const Quebra ordem = nos_itens ? e_.quebra_itens : e_.quebra_resto;
  if (ordem == Quebra::Nunca) return;
  int limite = nos_itens ? e_.limite_itens : e_.limite_resto;
  // A limit of 0 stands for the full item area. With 15 rows per page, the test passes at 14 used
  // rows and breaks at 15.
  if (limite == 0) limite = l_->linhas_pagina;
  // An item with a validity line takes two rows, so the count can go from 14 to 16. With alcanca a
  // limit of 15 still breaks there; without it only the exact count matches.
  if (e_.alcanca ? Usadas() >= limite : Usadas() == limite) {
    QuebraPagina(ordem, nos_itens || e_.zera_totais_resto);
  }
}

void Impressao::QuebraPagina(Quebra ordem, bool zera_totais) {
  // The footer comes first, while the old page is current and the totals still hold its rows.
  // Clearing them earlier would print zeros.
  ImprimeRodape();
  switch (ordem) {
    case Quebra::ContinuaNaLinhaAtual:
      // linha_ already includes the advances RodapeProprio made, so they decide where this text
      // lands. The next case uses ultima_linha_, which the footer does not move.
      Texto(linha_, l_->coluna_continua, kContinua);
      linha_ = l_->primeira_linha;
      break;
    case Quebra::ContinuaNaUltimaLinha:
      linha_ = l_->primeira_linha;
      Texto(ultima_linha_, l_->coluna_continua, kContinua);
      break;
    case Quebra::SemContinua:
    case Quebra::Nunca:
      linha_ = l_->primeira_linha;
      break;
  }
  F().RDprint1->IniciaPagina();
  if (zera_totais) {
    peso_ = 0;
    quantidade_ = 0;
  }
}

void Impressao::ImprimeRodape() {
  TF_CertificadoInspecao& f = F();
  // Evaluated only for the two guide blocks that can be replaced. Both conditions must hold: the
  // data flag is 1 and the freight flag is 0.
  auto alternativo = [&f] {
    db::TQuery& q = *f.Q_Verifica_Imprime_Dados;
    return q.FieldByName("IMPRIME_DADOS_CERTIFICADO").AsFloat() == 1 &&
           q.FieldByName("SOMA_FRETE_NOTA").AsFloat() == 0;
  };
  switch (l_->rodape.form) {
    case RodapeForm::Nenhum:
      RodapeProprio(l_->rodape);
      break;
    case RodapeForm::CertificadoOrimbu:
      f.ImprimeRodapeCertificadoOrimbu();
      break;
    case RodapeForm::GuiaSilvek:
      alternativo() ? f.ImprimeRodapeGuiaAlternativo() : f.ImprimeRodapeGuiaSilvek();
      break;
    case RodapeForm::GuiaOrimbu:
      alternativo() ? f.ImprimeRodapeGuiaAlternativo() : f.ImprimeRodapeGuiaOrimbu();
      break;
    case RodapeForm::GuiaParul:
      f.ImprimeRodapeGuiaParul();
      break;
  }
}

// Footer texts stand at the fixed lines of the layout, so the two advances do not move them. They
// shift linha_, which matters to a "CONTINUA..." written on the current line.
void Impressao::RodapeProprio(const Rodape& r) {
  linha_ += r.avanco_antes;
  // Without le_metodo the setting is not read and the method counts as not "METODO_C": lines
  // marked MetodoC are skipped and those marked ForaMetodoC are printed. TextoItem reads this flag
  // too, so it must be set before the loop.
  metodo_rodape_ = r.le_metodo && MetodoC();
  if (metodo_rodape_ && r.totais_do_form) {
    // Itens stores its running totals on the form after each row. If a break after the items
    // cleared the counters, this brings the last item page's totals back: 2501.25 is printed again
    // instead of 0.
    quantidade_ = F().QuantidadeTotal;
    peso_ = F().PesoTotal;
  }
  for (const LinhaRodape& l : r.linhas) {
    if ((l.quando == Quando::MetodoC && !metodo_rodape_) ||
        (l.quando == Quando::ForaMetodoC && metodo_rodape_)) {
      continue;
    }
    if (l.item == Item::ListaSIF || l.item == Item::ListaSIFVirgula) {
      // A list is several texts, so it bypasses TextoItem. For other items no value means nothing
      // is written, whereas an empty string is still sent to the printer.
      ListaSIF(l.linha, l.coluna, l.item == Item::ListaSIF ? " " : ",");
    } else if (std::optional<std::string> texto = TextoItem(l.item)) {
      Texto(l.linha, l.coluna, *texto, l.fonte);
    }
  }
  linha_ += r.avanco_depois;
}

// Reopens the query to read the list afresh for this footer. The entries start 5 columns apart:
// from column 52 they stand at 52, 57 and 62. An empty query prints nothing.
void Impressao::ListaSIF(int linha, int coluna, const char* prefixo) {
  db::TQuery& q = *F().Q_SIF;
  q.Close();
  q.Open();
  for (q.First(); !q.Eof(); q.Next(), coluna += 5) {
    Texto(linha, coluna, prefixo + q.FieldByName("SIF").AsString());
  }
}

// Slice `fatia` (0 or 1) of 82 characters of the row's certificate
// observation, trimmed and with its line breaks made blanks; nothing when
// what is left from its start is blank.
std::string Impressao::ObservacaoPedido(int fatia) {
  const std::string texto = Coluna("OBSERVACAO_CERTIFICADO");
  // Slices start at characters 0 and 82 of the untrimmed text, so trimming one does not shift the
  // other. Of 200 characters, the last 36 belong to neither slice.
  const std::string resto =
      rtl::Utf8Substr(texto, static_cast<std::size_t>(fatia) * 82, std::string::npos);
  if (!NaoVazio(resto)) return "";
  return F().RemoveQuebraLinha(rtl::Trim(Inicio(resto, 82)));
}

// Gives the text of one footer item, or no value when the item is to be left out. With CheckBox2
// checked, the split edits replace the row's or header's values for the items that have such an
// edit.
std::optional<std::string> Impressao::TextoItem(Item item) {
  TF_CertificadoInspecao& f = F();
  const bool desdobra = f.CheckBox2->Checked();
  const rtl::TDateTime data = e_.data == Data::Hoje ? rtl::Date() : emissao_;
  // The order is the split edit, the row's establishment, then brand and plant. With MARCA "Marca
  // D" and SIF 1234 the last gives "Marca D - S.I.F 1234".
  auto origem = [&] {
    if (desdobra) return f.edtEstabelecimentoOrigem->Text();
    const std::string estabelecimento = Coluna("ESTABELECIMENTO_ORIGEM");
    return !estabelecimento.empty() ? estabelecimento
                                    : Coluna("MARCA") + " - S.I.F " + Coluna("SIF");
  };
  auto vias = [&f] { return rtl::FormatFloat("00", f.edVias->Value()); };
  switch (item) {
    case Item::Notas:
      // Tests for an empty edit, not a blank one: typed blanks replace the row's notes.
      return f.edit_notas->Text().empty() ? Coluna("NOTAS") : f.edit_notas->Text();
    case Item::Serie:
      return f.edSerie->Text();
    case Item::Peso:
      return AlinhaDireita(rtl::FormatFloat(",0.000", peso_), 15);
    case Item::Quantidade:
      return AlinhaDireita(rtl::FormatFloat(",0.000", quantidade_), 9);
    case Item::QuantidadeDec:
      return AlinhaDireita(rtl::FormatFloat(",0.00", quantidade_), 9);
    case Item::Graus:
      return f.edGrau1->Text() + " " + f.edGrau2->Text();
    case Item::PontoEmbarque:
      return desdobra ? f.edtPontoEmbarque->Text() : Coluna("PONTO_EMBARQUE");
    case Item::Marca:
      return desdobra ? f.edtMarca->Text() : Coluna("MARCA");
    // This item and the next exclude each other: CheckBox2 decides which of them has a text, so a
    // layout can give the two brands different places.
    case Item::MarcaDesdobrada:
      if (!desdobra) return std::nullopt;
      return f.edtMarca->Text();
    case Item::MarcaDaLinha:
      if (desdobra) return std::nullopt;
      return Coluna("MARCA");
    case Item::Origem:
      return origem();
    case Item::OrigemForaMetodoC:
      // Under "METODO_C" the origin is left out unless the split edits are in use.
      if (!desdobra && metodo_rodape_) return std::nullopt;
      return origem();
    case Item::Remetente:
      return desdobra ? f.edtRemetente->Text() : remetente_;
    case Item::RemetenteDaLinha:
      return desdobra ? f.edtRemetente->Text() : Coluna("REMETENTE");
    case Item::Embarcador:
      return desdobra ? f.edtEmbarcador->Text() : embarcador_;
    case Item::EmbarcadorDaLinha:
      return desdobra ? f.edtEmbarcador->Text() : Coluna("EMBARCADOR");
    case Item::EmbarcadorCabecalho:
      return embarcador_;
    // A typed name goes before "DIVERSOS", and only a typed name is cut to corte_consignatario; 0
    // means no cut.
    case Item::Consignatario: {
      const std::string digitado = f.edit_consignatario->Text();
      if (!digitado.empty()) {
        return e_.corte_consignatario > 0
                   ? Inicio(digitado, static_cast<std::size_t>(e_.corte_consignatario))
                   : digitado;
      }
      return f.Diversos ? "DIVERSOS" : consignatario_;
    }
    case Item::Destino:
      if (!f.edit_destino->Text().empty()) return f.edit_destino->Text();
      return f.Diversos ? "DIVERSOS" : Coluna("DESTINO");
    case Item::Transporte:
      return "RODOVIARIO - " + Coluna("PLACA_VEICULO");
    case Item::Rodoviario:
      return "RODOVIARIO";
    case Item::MeioTransporte:
      return Coluna("MEIO_TRANSPORTE");
    case Item::HoraLacre:
      // Time 0 stands for no time entered, so the item is left out.
      if (f.VexlorDateTimeEdit3->Time() == 0) return std::nullopt;
      return rtl::TimeToStr(rtl::TDateTime(f.VexlorDateTimeEdit3->Time()));
    case Item::NumeroLacre:
      return Coluna("NUMERO_LACRE");
    case Item::Vias:
      return vias();
    case Item::ViasPositivas:
      // Zero copies leave the text out here, whereas Vias prints "00".
      if (!(f.edVias->Value() > 0)) return std::nullopt;
      return vias();
    case Item::Cidade:
      return AlinhaDireita(Coluna("CIDADE"), 24);
    case Item::CidadeVirgula:
      return AlinhaDireita(Coluna("CIDADE") + ",", 24);
    case Item::CidadeEmpresa:
      return AlinhaDireita(f.Q_Empresa->FieldByName("CIDADE").AsString() + ",", 30);
    case Item::RotuloSIF:
      return "S.I.F.";
    case Item::ListaSIF:
    case Item::ListaSIFVirgula:
      return std::nullopt;  // several texts: RodapeProprio prints them
    case Item::ObservacaoPedido1:
      return ObservacaoPedido(0);
    case Item::ObservacaoPedido2:
      return ObservacaoPedido(1);
    case Item::Dia:
      return rtl::FormatDateTime("DD", data);
    case Item::Mes: {
      TPartesDataHora partes;
      DecompoeDataHora(partes, data);
      return NomeMes(static_cast<std::uint8_t>(partes.Mes));
    }
    case Item::AnoCurto:
      return rtl::FormatDateTime("YY", data);
    case Item::Ano:
      return rtl::FormatDateTime("YYYY", data);
  }
  return std::nullopt;
}

void Impressao::Itens() {
  const ColunasItem& c = l_->item;
  while (!Relatorio().Eof()) {
    // Tested before the row is added to the totals, so the footer of a break covers only rows
    // already on the page. With 15 rows per page, 15 single-line items cause no break and the 16th
    // does.
    Testa(true);
    const double peso = Relatorio().FieldByName("PESO").AsFloat();
    const double quantidade = Relatorio().FieldByName("QUANTIDADE").AsFloat();
    Texto(linha_, c.descricao, Coluna("DESCRICAO"));
    Texto(linha_, c.peso, AlinhaDireita(rtl::FormatFloat(",0.000", peso), 15));
    Texto(linha_, c.quantidade,
          AlinhaDireita(rtl::FormatFloat(",0.00", quantidade), l_->largura_quantidade));
    Texto(linha_, c.natureza, Coluna("NATUREZA_VOLUME"));
    quantidade_ += quantidade;
    peso_ += peso;
    if (e_.linha_validade) {
      const std::string validade = Coluna("producao_validade_produto");
      if (NaoVazio(validade) && F().CheckBox1->Checked()) {
        // No page test comes between an item and its validity line, so the two stay on one page.
        ++linha_;
        Texto(linha_, l_->coluna_observacao,
              Preenche(rtl::Trim(validade), U'*', e_.largura_observacao));
      }
    }
    Relatorio().Next();
    ultima_linha_ = linha_;
    ++linha_;
    ++impressas_;
    // The form's footer blocks take no arguments, so what they need of this print must be on the
    // form before the next break. VerificaDiversos comes last, with these values set and the query
    // on the following row.
    F().UltimoConsignatario = consignatario_;
    F().UltimoDestino = destino_;
    F().QuantidadeTotal = quantidade_;
    F().PesoTotal = peso_;
    F().VerificaDiversos();
  }
}

// Prints the text in slices of w characters, fills the rest of the item area with asterisk lines
// and closes with the last footer.
void Impressao::ObservacaoFatias() {
  TF_CertificadoInspecao& f = F();
  std::string texto = rtl::Trim(f.Memo1->Text());
  if (!e_.observacao_so_memo) {
    const std::string entre = e_.observacao_brancos ? " " : "";
    texto = rtl::Trim(f.edObsGeral->Text()) + entre + texto + entre + rtl::Trim(f.DBMemo1->Text());
  }
  texto = JuntaLinhas(texto);
  // The label counts towards the first slice: of 126 characters, 121 are left for the text.
  if (NaoVazio(texto)) texto = "OBS: " + texto;
  const int w = e_.largura_observacao;
  while (!texto.empty()) {
    Testa(false);
    const std::string fatia = Inicio(texto, static_cast<std::size_t>(w));
    // Inicio counts characters but erase counts bytes, so the slice's own byte size is removed and
    // accented letters are not split. The width must be above 0, or the text would never get
    // shorter.
    texto.erase(0, fatia.size());
    Texto(linha_, l_->coluna_observacao, Preenche(fatia, U'*', w));
    ++linha_;
  }
  // Fills up to linhas_pagina, not limite_resto, and without a page test: 10 used rows of 15 give
  // 5 lines of asterisks.
  while (Usadas() < l_->linhas_pagina) {
    Texto(linha_, l_->coluna_observacao, ReplicaCaracter(U'*', w));
    ++linha_;
  }
  ImprimeRodape();
}

// Separates the items from the observation. On a full page with an empty memo it returns at once,
// so no new page is opened just for the asterisks.
void Impressao::LinhaEstrelas() {
  if (F().Memo1->Lines().Count() < 1 && Usadas() >= l_->linhas_pagina) return;
  Testa(false);
  // At the top of a page there is nothing above to separate, either after the break just made or
  // when no item was printed.
  if (linha_ == l_->primeira_linha) return;
  const int coluna = e_.estrelas.coluna ? e_.estrelas.coluna : l_->coluna_observacao;
  Texto(linha_, coluna, ReplicaCaracter(U'*', e_.estrelas.tamanho), 16);
  ++linha_;
}

void Impressao::ObservacaoOrimbu() {
  LinhaEstrelas();
  for (const std::string& fatia : editions::FatiasObservacao(F(), F().Memo1->Text())) {
    Testa(false);
    Texto(linha_, l_->coluna_observacao, fatia);
    ++linha_;
  }
  ImprimeRodape();
}

// Prints the memo line by line as typed, without slicing to a width.
void Impressao::ObservacaoLinhasMemo() {
  LinhaEstrelas();
  const rtl::TStringList& memo = F().Memo1->Lines();
  std::vector<std::string> linhas;
  for (int i = 0; i < memo.Count(); ++i) linhas.push_back(memo[i]);
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    Testa(false);
    // The label is repeated at the top of each page the memo reaches. It is six characters long,
    // matching the six blanks before each line's text.
    if (i == 0 || linha_ == l_->primeira_linha) Texto(linha_, e_.coluna_memo, "OBS : ", 16);
    Texto(linha_, e_.coluna_memo, "      " + linhas[i], 16);
    ++linha_;
  }
  ImprimeRodape();
}

// The product check stands first so that an abort leaves nothing stamped or printed. The layout
// must be set before linha_, and Cabecalho must run before the first row's observation is read.
void Impressao::Executa() {
  const int tipo = e_.tag_produto ? TipoProduto() : 0;
  int escolhido = 0;
  switch (e_.escolha) {
    case Escolha::Unica:
      break;
    case Escolha::TipoProduto:
      // COMESTIVEL 1 takes the first layout and other values the second. Except for Unica, a
      // choice can yield index 1, so such an edition needs two layouts.
      escolhido = tipo == 1 ? 0 : 1;
      break;
    case Escolha::MetodoC:
      escolhido = MetodoC() ? 0 : 1;
      break;
    case Escolha::LayoutAlternativo:
      escolhido = F().LayoutAlternativo == 0 ? 0 : 1;
      break;
  }
  l_ = &e_.layouts[escolhido];
  linha_ = l_->primeira_linha;
  Cabecalho();
  // Declared outside the block so that it lives until Executa ends, past the observation steps
  // that read Memo1.
  std::optional<editions::GuardaMemo> guarda;
  if (e_.memo_com_observacao) {
    vcl::TMemo& memo = *F().Memo1;
    guarda.emplace(memo, JuntaLinhas(JuntaLinhas(memo.Text())));
    const std::string observacao = Coluna("OBSERVACAO_CERTIFICADO");
    // The observation of the first row joins the memo, and the steps below print both as one text.
    // The outer trim removes the joining blank when the memo is empty.
    if (NaoVazio(observacao)) memo.SetText(rtl::Trim(rtl::Trim(memo.Text()) + " " + observacao));
  }
  Carimba();
  Itens();
  // Counts items of the whole print: with 12 rows per page, 12 or 30 items get the mark and 11 do
  // not. It must precede the observation, whose page test could start a new page and put the mark
  // there.
  if (e_.finalizado && impressas_ >= l_->linhas_pagina) {
    Texto(ultima_linha_, l_->coluna_continua, kFinalizado);
  }
  switch (e_.observacao) {
    case Observacao::Fatias:
      ObservacaoFatias();
      break;
    case Observacao::Orimbu:
      ObservacaoOrimbu();
      break;
    case Observacao::LinhasMemo:
      ObservacaoLinhasMemo();
      break;
  }
}

}  // namespace

void Imprime(TF_CertificadoInspecao*& Form, const Edicao& edicao) {
  Impressao(Form, edicao).Executa();
}

}  // namespace compacta
