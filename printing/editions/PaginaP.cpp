// The P family's item row, footer tables, page break, header values and
// order selection.
#include "PaginaP.h"

#include "Rotinas.h"
#include "U_NAVIR.h"
#include "detail/consulta.h"
#include "rtl/numbers.h"
#include "rtl/text.h"

namespace editions::familia_p {

namespace {

using enum Item;

// Values after the item are the font word, the width and the year format, so {24, 76, Peso, 64,
// 15} right-aligns the weight in columns 76 to 90. An `Ano` row has to give its format, since the
// default is null; the 0 before it only fills the width's place.
constexpr LinhaRodape kCertificado[] = {
    {24, 22, Notas},          {24, 52, Serie},
    {24, 76, Peso, 64, 15},   {24, 97, Quantidade, 64, 10},
    {24, 116, Graus},         {26, 86, Remetente},
    {27, 86, Consignatario},  {28, 86, Embarcador},
    {29, 29, MeioTransporte}, {29, 86, Destino},
    {30, 30, HoraLacre},      {30, 86, NumeroLacre},
    {31, 61, Vias},           {34, 76, Dia, 16},
    {34, 86, Mes, 16},        {34, 126, Ano, 16, 0, "YY"},
};

constexpr LinhaRodape kGuia[] = {
    {27, 18, Notas},
    {27, 58, Serie},
    {27, 122, Graus},
    {27, 76, Peso, 64, 15},
    {27, 96, Quantidade, 64, 9},
    {29, 28, PontoEmbarque},
    {29, 84, Remetente},
    {31, 28, Carimbo},
    {31, 84, Consignatario},
    {32, 35, Origem},
    {32, 86, Embarcador},
    {34, 33, MeioTransporte},
    {34, 84, Destino},
    {35, 35, HoraLacre},
    {35, 84, LacreSif},
    {37, 74, Vias},
    {39, 72, Cidade},
    {39, 98, Dia, 16},
    {39, 110, Mes, 16},
    {39, 128, Ano, 16, 0, "YYYY"},
};

// `RemetenteLinha` and `EmbarcadorLinha` read the current row directly, so this footer ignores the
// values set by `Cabecalho` and the CheckBox2 edits for sender and shipper.
constexpr LinhaRodape kCurto[] = {
    {24, 22, Notas},
    {24, 52, Serie},
    {24, 116, Graus},
    {24, 76, Peso, 64, 15},
    {24, 96, Quantidade, 64, 10},
    {26, 86, RemetenteLinha},
    {27, 86, Consignatario},
    {28, 30, OrigemSeHouver},
    {28, 86, EmbarcadorLinha},
    {29, 28, MeioTransporte},
    {29, 86, Destino},
    {30, 30, HoraLacre},
    {30, 86, LacreSif},
    {31, 61, Vias},
    {34, 78, Dia, 16},
    {34, 88, Mes, 16},
    {34, 128, Ano, 16, 0, "YY"},
};

}  // namespace

// The spans only point at the tables above and copy nothing; they stay valid because the arrays
// live as long as the program.
const Rodape kRodapeCertificado{kCertificado};
const Rodape kRodapeGuia{kGuia};
const Rodape kRodapeCurto{kCurto};

std::string PaginaP::MemoAparado() const { return rtl::Trim(form_->Memo1->Text()); }

void PaginaP::Texto(int linha, int coluna, const std::string& texto, std::uint16_t fonte) {
  form_->RDprint2->EscreveTextoFonte(linha, coluna, texto, fonte);
}

// Call it once per printed row: it doesn't move the query, and a second call counts the row twice.
// The totals add the unrounded values, so two rows of 1.0004 each print as 1.000 but total 2.001.
void PaginaP::ItemLinha(int linha, const ColunasItem& c) {
  const double peso = Relatorio().FieldByName("PESO").AsFloat();
  const double quantidade = Relatorio().FieldByName("QUANTIDADE").AsFloat();
  Texto(linha, c.descricao, Coluna("DESCRICAO"));
  Texto(linha, c.peso, AlinhaDireita(rtl::FormatFloat(",0.000", peso), 15));
  Texto(linha, c.quantidade,
        AlinhaDireita(rtl::FormatFloat(",0.00", quantidade), c.largura_quantidade));
  Texto(linha, c.natureza, Coluna("NATUREZA_VOLUME"));
  peso_ += peso;
  quantidade_ += quantidade;
}

// The footer has to be printed before this call, because the totals it shows are cleared here;
// each footer therefore covers its own page only.
void PaginaP::NovaPagina() {
  form_->RDprint2->IniciaPagina();
  peso_ = 0;
  quantidade_ = 0;
}

// `std::nullopt` means the row is not written at all, while an empty string is still written at
// its position.
std::optional<std::string> PaginaP::TextoItem(Item item, const LinhaRodape& l,
                                              const Variante& variante) {
  TF_CertificadoInspecao& f = *form_;
  // Both the edition's rule and the user's checkbox are needed; once they hold, the edits replace
  // the row's values even when left empty.
  const bool desdobramento = regras_.desdobramento && f.CheckBox2->Checked();
  switch (item) {
    case Notas:
      return variante.notas ? *variante.notas : Coluna("NOTAS");
    case Serie:
      return f.edSerie->Text();
    case Peso:
      return AlinhaDireita(rtl::FormatFloat(",0.000", peso_), l.largura);
    case Quantidade:
      return AlinhaDireita(rtl::FormatFloat(",0.00", quantidade_), l.largura);
    case Graus:
      return f.edGrau1->Text() + " " + f.edGrau2->Text();
    case PontoEmbarque:
      return desdobramento ? f.edtPontoEmbarque->Text() : Coluna("PONTO_EMBARQUE");
    case Remetente:
      return desdobramento ? f.edtRemetente->Text() : remetente;
    case Consignatario:
      return consignatario;
    case Embarcador:
      return desdobramento ? f.edtEmbarcador->Text() : embarcador;
    case RemetenteLinha:
      return Coluna("REMETENTE");
    case EmbarcadorLinha:
      return Coluna("EMBARCADOR");
    case Carimbo:
      return "CARIMBO OFICIAL";
    case Origem: {
      if (desdobramento) return f.edtEstabelecimentoOrigem->Text();
      const std::string origem = Coluna("ESTABELECIMENTO_ORIGEM");
      // With an empty origin and SIF 1234 this prints "S.I.F 1234".
      return origem.empty() ? "S.I.F " + Coluna("SIF") : origem;
    }
    case OrigemSeHouver: {
      const std::string origem = Coluna("ESTABELECIMENTO_ORIGEM");
      if (origem.empty()) return std::nullopt;
      return origem;
    }
    case MeioTransporte:
      return Coluna("MEIO_TRANSPORTE");
    case Destino:
      return Coluna("DESTINO");
    case HoraLacre:
      return rtl::TimeToStr(rtl::TDateTime(f.VexlorDateTimeEdit3->Time()));
    case NumeroLacre:
      return Coluna("NUMERO_LACRE");
    case LacreSif:
      return Coluna("NUMERO_LACRE") + " / S.I.F " + Coluna("SIF");
    case Vias:
      // Without `vias_sempre` a count of 0 or less prints nothing; a count of 3 prints "03".
      if (!regras_.vias_sempre && !(f.edVias->Value() > 0)) return std::nullopt;
      return rtl::FormatFloat("00", f.edVias->Value());
    case Cidade:
      if (!regras_.cidade) return std::nullopt;
      return Coluna("CIDADE");
    case Dia:
      return rtl::FormatDateTime("DD", data);
    case Mes: {
      TPartesDataHora partes;
      DecompoeDataHora(partes, data);
      return NomeMes(static_cast<std::uint8_t>(partes.Mes));
    }
    case Ano:
      return rtl::FormatDateTime(l.formato, data);
  }
  // Each enumerator returns above, so only a value outside the enum gets here, and it prints
  // nothing.
  return std::nullopt;
}

// Column items come from the row Q_Relatorio stands on at the time of the call, so the caller must
// position the query before printing the footer.
void PaginaP::ImprimeRodape(Rodape rodape, const Variante& variante) {
  for (const LinhaRodape& l : rodape) {
    // Only the column changes, the line stays the table's; `variante.coluna` has no effect unless
    // `item_movido` is set.
    const int coluna =
        variante.item_movido && *variante.item_movido == l.item ? variante.coluna : l.coluna;
    if (std::optional<std::string> texto = TextoItem(l.item, l, variante)) {
      Texto(l.linha, coluna, *texto, l.fonte);
    }
  }
}

// Run it before a footer with `Remetente`, `Consignatario` or `Embarcador` rows, which otherwise
// print empty strings or the values of an earlier call.
void PaginaP::Cabecalho(RegrasCabecalho regras) {
  // An edit of blanks counts as empty and gives way to the column; a filled one is returned
  // untrimmed.
  auto editado = [this](vcl::TEdit* edit, bool usa, const char* coluna) {
    return usa && !rtl::Trim(edit->Text()).empty() ? edit->Text() : Coluna(coluna);
  };
  consignatario = editado(form_->edit_consignatario, regras.edit_consignatario, "CONSIGNATARIO");
  // This rule wins over the sender and shipper edits. The consignee is set before the early
  // return, so its own edit still applies.
  if (regras.cordavina && Coluna("REMETENTE") == "CORDAVINA") {
    // A query of its own leaves Q_Relatorio open and on its current row.
    auto q = framework::detail::NovaConsulta(
        {"Select Razao_Social", "  from navir_fis.empresa", " where codigo_empresa = 3"});
    q->Open();
    remetente = q->FieldByName("Razao_Social").AsString();
    embarcador = "FRIGORIFICO PITOCOR LTDA";
    return;
  }
  remetente = editado(form_->edit_remetente, regras.edits, "REMETENTE");
  embarcador = editado(form_->edit_embarcador, regras.edits, "EMBARCADOR");
}

void RefazSelecao(TF_CertificadoInspecao& form) {
  // Clearing first keeps orders of an earlier selection out of the clause; with no row selected,
  // key 0 stays empty.
  ApagaClausulaIn(0);
  vcl::TBookmarkList& linhas = form.DBGrid2->SelectedRows();
  db::TQuery& pedidos = *form.Q_Pedidos;
  for (int i = 0; i < linhas.Count(); ++i) {
    // The field is read from the query's current record, so the cursor has to move to each
    // bookmark first.
    pedidos.GotoBookmark(linhas.Items(i));
    InsereClausulaIn(0, rtl::Variant(pedidos.FieldByName("SEQUENCIAL_PEDIDO").AsFloat()));
  }
}

// The query is closed before its text changes, and the old text is cleared because `Add` only
// appends. Opening puts it on the first row, where `Cabecalho` expects it.
void TrocaConsulta(db::TQuery& relatorio, const std::vector<std::string>& linhas) {
  relatorio.Close();
  relatorio.SQL().Clear();
  for (const std::string& linha : linhas) relatorio.SQL().Add(linha);
  relatorio.Open();
}

}  // namespace editions::familia_p
