// The dual-layout family's procedure: product kind, set-up, header values,
// sizing of the observation, the item rows with a footer at every page break,
// the rebuilt observation, the closing loop and the final footer, and the
// lot stamps.
#include "DualLayout.h"

#include <optional>

#include "Rotinas.h"
#include "detail/consulta.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "rtl/utf8.h"
#include "vcl/dialogs.h"

namespace dual_layout {

namespace {

using framework::detail::NovaConsulta;

std::string Tag(int tag) { return tag ? "/*PRG# " + std::to_string(tag) + "*/ " : ""; }

std::unique_ptr<db::TQuery> Consulta(const std::vector<std::string>& linhas) {
  auto q = NovaConsulta({});
  for (const std::string& linha : linhas) q->SQL().Add(linha);
  return q;
}

// The first `n` characters of `texto` (all of it when shorter).
std::string Inicio(const std::string& texto, int n) {
  return rtl::Utf8Substr(texto, 0, static_cast<std::size_t>(n));
}

// The working state of one print.
class Impressao {
 public:
  Impressao(TF_CertificadoInspecao*& form, const Edicao& edicao) : form_(form), edicao_(edicao) {}

  void Executa();

 private:
  db::TQuery& Relatorio() { return *form_->Q_Relatorio; }
  // Reads whatever row the cursor stands on. In a page-break footer that is the row about to open
  // the next page, because Executa has already called Next.
  std::string Coluna(const char* nome) { return Relatorio().FieldByName(nome).AsString(); }
  // Shifts the column by the edition's base, so the layout tables hold unshifted columns: with a
  // base of -7, column 8 prints at 1.
  void Texto(int linha, int coluna, const std::string& texto, std::uint16_t fonte = 64) {
    form_->RDprint1->EscreveTextoFonte(linha, coluna + edicao_.base_coluna, texto, fonte);
  }
  bool TipoProdutoComestivel();
  void AjustaPagina();
  void Cabecalho();
  void Dimensiona();
  void Carimba();
  void Fatia();
  void Rodape(const BlocoRodape& bloco);
  std::optional<std::string> TextoItem(Item item);
  // A consignee cut to the edition's length, when it has one.
  std::string Corta(const std::string& consignatario) const {
    return edicao_.corte_consignatario > 0 ? Inicio(consignatario, edicao_.corte_consignatario)
                                           : consignatario;
  }
  std::string Observacao();

  TF_CertificadoInspecao*& form_;
  const Edicao& edicao_;
  const Layout* layout_ = nullptr;
  int linha_ = 0;
  // Rows counted over the whole print, including the one being printed; a page break does not
  // reset it.
  int impressas_ = 0;
  // Lines set aside at the foot of the item area for observation slices; 0 when there is no text
  // or when it is too long to reserve for.
  int b_ = 0;
  // Last line that may take a fill row; slices start only below it.
  int e_ = 0;
  std::string observacao_;
  double peso_pagina_ = 0;
  double quantidade_pagina_ = 0;
  std::string consignatario_, embarcador_, remetente_;
  rtl::TDateTime data_emissao_;
  rtl::TDateTime data_rodape_;  // the date of the footer being printed
};

// Applies the settings in table order; an edition with an empty table leaves the printer as it is.
void Impressao::AjustaPagina() {
  textprint::TRDprint& rd = *form_->RDprint1;
  for (const AjustePagina& a : edicao_.pagina) {
    switch (a.configuracao) {
      case Configuracao::Linhas:
        rd.SetTamanhoQteLinhas(a.valor);
        break;
      case Configuracao::Colunas:
        rd.SetTamanhoQteColunas(a.valor);
        break;
      case Configuracao::LinhasPorPolegada:
        rd.SetTamanhoQteLPP(textprint::LinesPerInchFromCode(a.valor));
        break;
      case Configuracao::Passo:
        rd.SetFonteTamanhoPadrao(textprint::PitchFromCode(a.valor));
        break;
    }
  }
}

// Runs before Executa's First, so the order number comes from the row the report is already on.
// The query turns a null COMESTIVEL into 0, which selects the non-edible layout.
bool Impressao::TipoProdutoComestivel() {
  auto q = Consulta(LinhasTipoProduto(edicao_));
  q->ParamByName("SEQUENCIAL_PEDIDO")
      .SetAsInteger(Relatorio().FieldByName("SEQUENCIAL_PEDIDO").AsInteger());
  q->Open();
  if (q->IsEmpty()) {
    // Frees the query before the dialog, so it is not held while the user reads the message.
    q.reset();
    vcl::MessageDlg(SemProdutos(), vcl::TMsgDlgType::mtError, {vcl::TMsgDlgBtn::mbOK});
    throw rtl::EAbort();
  }
  return q->FieldByName("COMESTIVEL").AsFloat() == 1;
}

// The observation: Memo1's text (trimmed where the edition says so), a
// blank and the current row's OBSERVACAO_CERTIFICADO, trimmed as a whole.
std::string Impressao::Observacao() {
  // If memo and column are both empty, the outer trim also removes the joining blank, and
  // Dimensiona then sees length 0.
  const std::string memo = form_->Memo1->Text();
  return rtl::Trim((edicao_.memo_aparado ? rtl::Trim(memo) : memo) + " " +
                   Coluna("OBSERVACAO_CERTIFICADO"));
}

// Takes the header values once, from the first row, so later footers repeat them however far the
// cursor has moved. Needs layout_ to be set already.
void Impressao::Cabecalho() {
  // A typed text wins over the column unless it is only blanks; the test trims, but the text is
  // returned as typed.
  auto escolhe = [this](vcl::TEdit* edit, const char* coluna) {
    return rtl::Trim(edit->Text()).empty() ? Coluna(coluna) : edit->Text();
  };
  consignatario_ = escolhe(form_->edit_consignatario, "CONSIGNATARIO");
  embarcador_ = escolhe(form_->edit_embarcador, "EMBARCADOR");
  // CODIGO_EMPRESA is read only when the layout has a table of fixed shippers; other reports are
  // not asked for that column.
  const std::int64_t empresa =
      layout_->embarcadores.empty() ? 0 : Relatorio().FieldByName("CODIGO_EMPRESA").AsInteger();
  for (const EmbarcadorFixo& fixo : layout_->embarcadores) {
    // A match overrides even a typed shipper; a company not in the table keeps the value chosen
    // above.
    if (fixo.empresa == empresa) embarcador_ = fixo.nome;
  }
  if (edicao_.remetente_fixo == nullptr) {
    remetente_ = escolhe(form_->edit_remetente, "REMETENTE");
  }
  if (form_->edit_data_emissao->Date() > 0) {
    data_emissao_ = rtl::TDateTime(form_->edit_data_emissao->Date());
  } else if (edicao_.data == DataReserva::Hoje) {
    data_emissao_ = rtl::Date();
  } else {
    data_emissao_ = rtl::TDateTime(Relatorio().FieldByName("DATA_EMISSAO").AsDateTime());
  }
  observacao_ = Observacao();
}

void Impressao::Dimensiona() {
  const int n = static_cast<int>(rtl::Utf8Length(observacao_));
  const int w = edicao_.largura_fatia;
  const int l0 = layout_->primeira_linha, r = layout_->linhas_pagina;
  if (n == 0) {
    b_ = 0;
    e_ = l0 + r - 1;
  } else if (n <= 8 * w) {
    b_ = (n + w - 1) / w;
    e_ = l0 + r - 1 - b_;
  } else {
    // Beyond eight slices nothing is reserved: the closing loop starts slicing right after the
    // last row and stops at its guard, even if text remains.
    b_ = 0;
    e_ = l0;
  }
}

// Stamps the lots of the current row's product, so it must run before Next moves the cursor.
// Called once, before the loop, it covers only the first row's product.
void Impressao::Carimba() {
  const std::string tipo = form_->VexlorRadioGroup1->ItemIndex() == 0 ? "G" : "C";
  auto q = Consulta(LinhasCarimbo(edicao_));
  q->ParamByName("SEQUENCIAL_PEDIDO")
      .SetAsInteger(Relatorio().FieldByName("SEQUENCIAL_PEDIDO").AsInteger());
  q->ParamByName("SEQUENCIAL_PRODUTO")
      .SetAsInteger(Relatorio().FieldByName("SEQUENCIAL_PRODUTO").AsInteger());
  q->ParamByName("TIPO_DOCUMENTO").SetAsString(tipo);
  q->ParamByName("NUMERO_DOCUMENTO").SetAsInteger(form_->NumeroDocumento);
  q->ExecSQL();
}

void Impressao::Fatia() {
  const std::string fatia = Inicio(observacao_, edicao_.largura_fatia);
  // Erases by the byte size of the piece just cut, so an accented character is never split. This
  // comes before trimming and line-break removal, which would change the size and throw off the
  // next slice.
  observacao_.erase(0, fatia.size());
  Texto(linha_, layout_->coluna_observacao, form_->RemoveQuebraLinha(rtl::Trim(fatia)));
}

// Gives the text of a footer item from the form, the header values or the current row. An empty
// optional makes Rodape skip the row, whereas an empty string is still sent to the printer.
std::optional<std::string> Impressao::TextoItem(Item item) {
  TF_CertificadoInspecao* f = form_;
  // When checked, several items come from a second set of edits instead of the report or the
  // header values.
  const bool desdobramento = f->CheckBox2->Checked();
  switch (item) {
    case Item::Notas:
      return f->edit_notas->Text().empty() ? Coluna("NOTAS") : f->edit_notas->Text();
    case Item::Serie:
      return f->edSerie->Text();
    case Item::Peso:
      return AlinhaDireita(rtl::FormatFloat(",0.000", peso_pagina_), 15);
    case Item::Quantidade:
      return AlinhaDireita(rtl::FormatFloat(",0.00", quantidade_pagina_), 10);
    case Item::Graus:
      if (f->edGrau1->Text() == "0") return std::nullopt;
      return f->edGrau1->Text() + " " + f->edGrau2->Text();
    case Item::PontoEmbarque:
      return desdobramento ? f->edtPontoEmbarque->Text() : Coluna("PONTO_EMBARQUE");
    case Item::Remetente:
      if (desdobramento) return f->edtRemetente->Text();
      return edicao_.remetente_fixo ? edicao_.remetente_fixo : remetente_;
    case Item::Marca:
      return desdobramento ? f->edtMarca->Text() : Coluna("MARCA");
    case Item::Consignatario:
      // Both variants test the same edit in opposite ways, so exactly one yields a text. A table
      // can therefore list both on one line at different columns without printing twice.
      return TextoItem(f->edit_consignatario->Text().empty() ? Item::ConsignatarioDasLinhas
                                                             : Item::ConsignatarioDigitado);
    case Item::ConsignatarioDigitado:
      if (f->edit_consignatario->Text().empty()) return std::nullopt;
      return Corta(f->edit_consignatario->Text());
    case Item::ConsignatarioDasLinhas:
      if (!f->edit_consignatario->Text().empty()) return std::nullopt;
      return f->Diversos ? "DIVERSOS" : Corta(consignatario_);
    case Item::Origem: {
      if (desdobramento) return f->edtEstabelecimentoOrigem->Text();
      // Origin falls back in order: the row's own column, then the typed SIF if the edition allows
      // it, then the row's SIF.
      const std::string origem = Coluna("ESTABELECIMENTO_ORIGEM");
      if (!origem.empty()) return origem;
      if (edicao_.origem_edtsif && !rtl::Trim(f->EdtSIF->Text()).empty()) {
        return "SIF - " + f->EdtSIF->Text();
      }
      return "SIF - " + Coluna("SIF");
    }
    case Item::Embarcador:
      return desdobramento ? f->edtEmbarcador->Text() : embarcador_;
    case Item::Placas:
      return "ROD: " + Coluna(edicao_.coluna_placas);
    case Item::Destino:
      return TextoItem(f->edit_destino->Text().empty() ? Item::DestinoDasLinhas
                                                       : Item::DestinoDigitado);
    case Item::DestinoDigitado:
      if (f->edit_destino->Text().empty()) return std::nullopt;
      return f->edit_destino->Text();
    case Item::DestinoDasLinhas:
      if (!f->edit_destino->Text().empty()) return std::nullopt;
      return f->Diversos ? "DIVERSOS" : Coluna("DESTINO");
    case Item::HoraLacre:
      // A time of zero counts as not filled in, so midnight cannot be printed as a seal time.
      if (f->VexlorDateTimeEdit3->Time() == 0) {
        if (edicao_.sem_hora_lacre) return edicao_.sem_hora_lacre;
        return std::nullopt;
      }
      return rtl::TimeToStr(rtl::TDateTime(f->VexlorDateTimeEdit3->Time()));
    case Item::NumeroLacre:
      return Coluna("NUMERO_LACRE");
    case Item::Vias:
      if (!(f->edVias->Value() > 0)) return std::nullopt;
      return rtl::FormatFloat("00", f->edVias->Value());
    case Item::Cidade:
      return AlinhaDireita(f->Q_Empresa->FieldByName("CIDADE").AsString(), 30);
    case Item::Dia:
      return rtl::FormatDateTime("DD", data_rodape_);
    case Item::Mes: {
      TPartesDataHora partes;
      DecompoeDataHora(partes, data_rodape_);
      return NomeMes(static_cast<std::uint8_t>(partes.Mes));
    }
    case Item::Ano:
      return rtl::FormatDateTime(edicao_.formato_ano, data_rodape_);
  }
  return std::nullopt;
}

// Prints the fixed rows, then one of the two date tables.
void Impressao::Rodape(const BlocoRodape& bloco) {
  auto imprime = [this](std::span<const LinhaRodape> linhas) {
    for (const LinhaRodape& l : linhas) {
      if (std::optional<std::string> texto = TextoItem(l.item))
        Texto(l.linha, l.coluna, *texto, l.fonte);
    }
  };
  imprime(bloco.linhas);
  const bool alternativa =
      form_->Q_Verifica_Imprime_Dados->FieldByName("IMPRIME_DADOS_CERTIFICADO").AsFloat() == 1;
  // Must be set before the date rows print, since the day, month and year items read it. Today's
  // date is used only in the standard branch of a block that asks for it.
  data_rodape_ = !alternativa && bloco.hoje_no_padrao ? rtl::Date() : data_emissao_;
  imprime(alternativa ? bloco.data_alternativa : bloco.data_padrao);
}

// Runs the whole print. The product kind selects the layout, which the header and sizing steps
// need, and the sizing needs the observation built by the header step.
void Impressao::Executa() {
  // At this point the page settings are applied even if the product check then aborts; the later
  // moment leaves them untouched in that case.
  if (edicao_.momento_pagina == MomentoAjuste::Inicio) AjustaPagina();
  const bool comestivel = TipoProdutoComestivel();
  if (edicao_.momento_pagina == MomentoAjuste::AposTipoProduto) AjustaPagina();
  layout_ = comestivel ? &edicao_.comestivel : &edicao_.nao_comestivel;
  const Layout& l = *layout_;
  linha_ = l.primeira_linha;
  e_ = l.primeira_linha;
  Relatorio().First();
  Cabecalho();
  Dimensiona();
  if (edicao_.carimbo == Carimbo::UmaVez) Carimba();
  auto deslocamento = [this, &l] { return linha_ - l.primeira_linha; };
  while (!Relatorio().Eof()) {
    ++impressas_;
    if (edicao_.carimbo == Carimbo::PorLinha) Carimba();
    // Breaks only when another row is waiting and the page is full, so the last page is left to
    // the final footer. With 18 rows per page and b_ = 2, rows 1 to 16 and two slices fill the
    // page, and row 17 triggers the break: 17 + 2 > 18 and the offset is 18.
    if (impressas_ + b_ > l.linhas_pagina && deslocamento() == l.linhas_pagina) {
      Rodape(l.rodape_quebra);
      form_->RDprint1->IniciaPagina();
      linha_ = l.primeira_linha;
      // Footer weight and quantity are totals of the page, not of the order.
      peso_pagina_ = 0;
      quantidade_pagina_ = 0;
    }
    const double peso = Relatorio().FieldByName("PESO").AsFloat();
    const double quantidade = Relatorio().FieldByName("QUANTIDADE").AsFloat();
    Texto(linha_, l.item.descricao, Coluna("DESCRICAO"));
    Texto(linha_, l.item.peso, AlinhaDireita(rtl::FormatFloat(",0.000", peso), 15));
    Texto(linha_, l.item.quantidade, AlinhaDireita(rtl::FormatFloat(",0.00", quantidade), 10));
    Texto(linha_, l.item.natureza, Coluna("NATUREZA_VOLUME"));
    quantidade_pagina_ += quantidade;
    peso_pagina_ += peso;
    Relatorio().Next();
    ++linha_;
    form_->VerificaDiversos();
    while (!observacao_.empty() && impressas_ == l.gatilho - b_ && linha_ > e_ &&
           deslocamento() < l.guarda_gatilho) {
      Fatia();
      ++linha_;
    }
  }
  // When the count ends elsewhere, the text may have been used up on an earlier page, so it is
  // built again for the last one. On an exact match the slices have just been printed here and
  // must not repeat.
  if (impressas_ != l.reconstrucao - b_) observacao_ = Observacao();
  while (deslocamento() < l.guarda_fecho) {
    if (linha_ <= e_) {
      Texto(linha_, l.coluna_observacao, ReplicaCaracter(U'x', edicao_.largura_enchimento));
      ++linha_;
    }
    // The guard is tested again because the fill line above may have taken the last free line, as
    // happens with an empty observation.
    if (linha_ > e_ && deslocamento() < l.guarda_fecho) {
      Fatia();
      ++linha_;
    }
  }
  Rodape(l.rodape_final);
}

}  // namespace

const char* SemProdutos() { return "Não há produtos para imprimir!"; }

// The tag, when the edition wants it here, goes straight after SELECT.
std::vector<std::string> LinhasTipoProduto(const Edicao& edicao) {
  return {
      "SELECT " + Tag(edicao.tag_no_produto ? edicao.tag_programa : 0) +
          "DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL ",
      "FROM NAVIR_MAT.NOTA_SAIDA NOTA ",
      ", NAVIR_VEN.ITEM_SAIDA_PRODUTO ITEM ",
      ", NAVIR_VEN.PRODUTO PROD",
      "WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA",
      "AND ITEM.SEQUENCIAL_PRODUTO    = PROD.SEQUENCIAL_PRODUTO ",
      "AND NOTA.SEQUENCIAL_PEDIDO     = :SEQUENCIAL_PEDIDO",
  };
}

// Builds one PL/SQL block: the cursor finds the lots of one product in one order, limited to those
// whose SIF matches the order's company, and each is updated by its id. If no lot matches, the
// loop does nothing. The block itself does not commit.
std::vector<std::string> LinhasCarimbo(const Edicao& edicao) {
  return {
      "BEGIN",
      "FOR REG IN (SELECT " + Tag(edicao.tag_programa) + "LE.ID_LOTE_ENTRADA",
      "FROM NAVIR_FIS.EMPRESA E,",
      "NAVIR_VEN.PEDIDO P,",
      "NAVIR_VEN.ITEM_PEDIDO IP,",
      "NAVIR_VEN.ITEM_PEDIDO_LOTE IPL,",
      "NAVIR_PCP.LOTE_ENTRADA LE",
      "WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
      "AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO",
      "AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO",
      "AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE",
      "AND TO_CHAR(E.SIF) = LE.CODIGO_SIF",
      "AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
      "AND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)",
      "LOOP",
      "UPDATE " + Tag(edicao.tag_no_update ? edicao.tag_programa : 0) + "NAVIR_PCP.LOTE_ENTRADA",
      "SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO,",
      "NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO",
      "WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;",
      "END LOOP;",
      "END;",
  };
}

// Each call builds a fresh Impressao, so counters, totals and observation never carry over from
// one print to the next.
void Imprime(TF_CertificadoInspecao*& Form, const Edicao& edicao) {
  Impressao(Form, edicao).Executa();
}

}  // namespace dual_layout
