// The Belkan, Belkan Para and Pendaro transit guides: one procedure over the
// description of each edition. The procedure appends the first row's order
// observation to the memo, prints the item rows R to a page with the page
// block at every break, a line of asterisks, the memo's lines under "OBS:"
// and the last block, and gives the memo its text back on every exit (a
// failing statement included, so that the next print does not append the
// observation twice).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DataFaturamento.h"
#include "ImpressaoGuiasBelkan.h"
#include "Observacao.h"
#include "Rotinas.h"
#include "rtl/datetime.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "rtl/utf8.h"
#include "textprint/font_set.h"

namespace {

using Form = TF_CertificadoInspecao;

// Which block a page block is: one that ends a page during the item rows
// or during the memo lines, or the last one.
enum class Bloco { QuebraItens, QuebraMemo, Ultimo };

// What a block's texts read besides the form.
struct Contexto {
  // Contexto holds references to the printing object's own strings, so it may not outlive the
  // ImprimeBloco call that builds it.
  const Form& form;
  // This is the sum of the current page's rows, since QuebraPagina sets both totals back to 0.
  double peso;
  double quantidade;
  const std::string& consignatario;
  const std::string& remetente;
  const std::string& embarcador;
  rtl::TDateTime data;

  // Reads the row the query stands on when the block is printed, not the first row. At a break
  // inside the item loop that is already the row that will open the next page.
  std::string Coluna(const char* nome) const {
    return form.Q_Relatorio->FieldByName(nome).AsString();
  }
};

using Valor = std::function<std::string(const Contexto&)>;

// One text of a page block; `coluna_quebra_memo` (when not 0) is its column
// in the block that breaks a page during the memo lines.
struct CampoBloco {
  int linha;
  int coluna;
  // Evaluated each time a block is printed, so one description serves every page and every form.
  Valor valor;
  std::uint16_t fonte = 64;
  int coluna_quebra_memo = 0;
};

// When a split edit of the transfer tab replaces the query's value.
enum class Desdobramento { MarcadoENaoVazio, Marcado };

// The editions fill this struct by position, so a new or moved field must be matched in all three
// descriptions; two swapped integers would still compile.
struct EdicaoGuia {
  int primeira_linha;  // F
  int linhas_itens;    // R
  int coluna_descricao, coluna_peso, coluna_quantidade, coluna_natureza;
  int coluna_memo;              // O
  bool justifica_memo;          // JustificaTexto to 72, else the first 72
  std::uint16_t fonte_memo;     // of "OBS:" and the memo lines
  bool memo_devolvido_aparado;  // the memo gets its former text back trimmed
  bool pendaro;                 // CONSIGNATARIO and the billing date, else typed or first row
  std::vector<CampoBloco> bloco;
};

// Block values.
Valor Coluna(const char* nome) {
  // Only the pointer is captured, so `nome` must outlive the static description; string literals
  // do.
  return [nome](const Contexto& c) { return c.Coluna(nome); };
}
Valor Inicio(Valor valor, int n) {
  return [valor, n](const Contexto& c) {
    // The cut is applied to the finished value, so a text typed in a split edit is shortened to
    // `n` as well.
    return rtl::Utf8Substr(valor(c), 0, static_cast<std::size_t>(n));
  };
}
// Takes a pointer to a member because the descriptions are static and belong to no form; the edit
// is looked up on the form being printed.
Valor Texto(vcl::TEdit* Form::*edit) {
  return [edit](const Contexto& c) { return (c.form.*edit)->Text(); };
}
// The split edit when the box is checked (and, for Pendaro, the edit is not
// empty), else `valor`.
Valor Desdobrado(vcl::TEdit* Form::*edit, Desdobramento regra, Valor valor) {
  return [edit, regra, valor](const Contexto& c) {
    const std::string texto = (c.form.*edit)->Text();
    const bool usa =
        c.form.CheckBox2->Checked() && (regra == Desdobramento::Marcado || !texto.empty());
    // With the box checked and the edit empty, Marcado prints a blank field, while
    // MarcadoENaoVazio falls back to `valor`.
    return usa ? texto : valor(c);
  };
}
Valor Juntos(std::vector<Valor> partes) {
  return [partes](const Contexto& c) {
    std::string out;
    for (const Valor& p : partes) out += p(c);
    return out;
  };
}
Valor Fixo(std::string texto) {
  return [texto](const Contexto&) { return texto; };
}
// Uses the format and width of the weight in ImprimeItem, and each edition places it in its
// coluna_peso, so the total lines up under the rows.
Valor Peso() {
  return [](const Contexto& c) { return AlinhaDireita(rtl::FormatFloat(",0.000", c.peso), 15); };
}
Valor Quantidade(int largura) {
  return [largura](const Contexto& c) {
    return AlinhaDireita(rtl::FormatFloat(",0.00", c.quantidade), largura);
  };
}
Valor Temperatura() {
  return [](const Contexto& c) {
    return "Temp.: " + c.form.edGrau1->Text() + " " + c.form.edGrau2->Text();
  };
}
Valor Consignatario() {
  return [](const Contexto& c) { return c.consignatario; };
}
// TextosPrimeiraLinha fills this text only for the editions without `pendaro`; the Pendaro
// description therefore reads the REMETENTE and EMBARCADOR columns directly.
Valor Remetente() {
  return [](const Contexto& c) { return c.remetente; };
}
Valor Embarcador() {
  return [](const Contexto& c) { return c.embarcador; };
}
Valor HoraLacre() {
  return [](const Contexto& c) {
    const double hora = c.form.VexlorDateTimeEdit3->Time();
    // A time of 0 counts as not filled in and prints nothing; midnight has the same value.
    return hora == 0 ? std::string() : rtl::TimeToStr(rtl::TDateTime(hora));
  };
}
Valor Lacre() {
  return [](const Contexto& c) { return c.Coluna("NUMERO_LACRE") + " / S.I.F " + c.Coluna("SIF"); };
}
Valor Data(const char* formato) {
  return [formato](const Contexto& c) { return rtl::FormatDateTime(formato, c.data); };
}
Valor Mes() {
  return [](const Contexto& c) {
    TPartesDataHora partes;
    DecompoeDataHora(partes, c.data);
    return NomeMes(static_cast<std::uint8_t>(partes.Mes));
  };
}

// The Pendaro plant's registration in its fixed mark text.
constexpr const char* kMarcaPendaro = "PENDARO - S.I.F.: 4321";

// The static is built on the first call and reused by later prints. It keeps no form data, because
// each value reads the Contexto it is handed.
const EdicaoGuia& Pendaro() {
  constexpr auto R = Desdobramento::MarcadoENaoVazio;
  static const EdicaoGuia e{
      14,
      10,
      6,
      70,
      90,
      110,
      12,
      false,
      64,
      false,
      true,
      {
          {24, 25, Coluna("NOTAS")},
          {24, 52, Texto(&Form::edSerie)},
          {24, 70, Peso()},
          {24, 90, Quantidade(9)},
          {24, 110, Temperatura()},
          {27, 31, Inicio(Desdobrado(&Form::edtPontoEmbarque, R, Coluna("PONTO_EMBARQUE")), 21)},
          {27, 90, Desdobrado(&Form::edtRemetente, R, Coluna("REMETENTE"))},
          {28, 25, Desdobrado(&Form::edtMarca, R, Fixo(kMarcaPendaro))},
          {28, 90, Consignatario()},
          {29, 35,
           Desdobrado(&Form::edtEstabelecimentoOrigem, R, Coluna("ESTABELECIMENTO_ORIGEM"))},
          {29, 90, Desdobrado(&Form::edtEmbarcador, R, Coluna("EMBARCADOR"))},
          {30, 50, Coluna("PLACA_VEICULO")},
          {30, 90, Coluna("DESTINO")},
          {31, 39, HoraLacre()},
          {31, 90, Lacre()},
          {32, 80, [](const Contexto& c) { return c.form.edVias->Text(); }},
          {35, 33,
           [](const Contexto& c) {
             // The city comes from the company query, not from the report rows. Aligning it to 30
             // characters keeps its right end in place whatever its length.
             return AlinhaDireita(c.form.Q_Empresa->FieldByName("CIDADE").AsString(), 30);
           },
           16},
          {35, 88, Data("DD"), 16},
          {35, 99, Mes(), 16},
          {35, 126, Data("YY"), 16},
      }};
  return e;
}

// The Belkan guides' sender and shipper lines: the company's registration
// and the first-row text.
Valor ComSif(Valor valor) { return Juntos({Coluna("SIF_EMPRESA"), Fixo(" - "), valor}); }

// ComSif sits inside Desdobrado, so a split text replaces the whole field, registration prefix
// included. With registration 12 and sender "Ana" the line reads "12 - Ana"; with the box checked
// it is just the edit's text.
const EdicaoGuia& Belkan() {
  constexpr auto M = Desdobramento::Marcado;
  static const EdicaoGuia e{
      15,
      10,
      6,
      70,
      90,
      110,
      12,
      true,
      64,
      false,
      false,
      {
          {25, 22, Coluna("NOTAS")},
          {25, 52, Texto(&Form::edSerie)},
          {25, 70, Peso()},
          {25, 90, Quantidade(9)},
          {25, 110, Temperatura()},
          {27, 90, Desdobrado(&Form::edtRemetente, M, ComSif(Remetente()))},
          {28, 25,
           Desdobrado(
               &Form::edtMarca, M,
               Juntos({Coluna("NOME_FANTASIA"), Fixo(" - S.I.F.: "), Coluna("SIF_EMPRESA")}))},
          {28, 90, Consignatario()},
          {29, 35,
           Desdobrado(&Form::edtEstabelecimentoOrigem, M, Coluna("ESTABELECIMENTO_ORIGEM"))},
          {29, 90, Desdobrado(&Form::edtEmbarcador, M, ComSif(Embarcador()))},
          {30, 50, Coluna("PLACA_VEICULO")},
          {30, 90, Coluna("DESTINO")},
          {31, 35, HoraLacre()},
          {31, 90, Lacre()},
          {35, 54, Inicio(Desdobrado(&Form::edtPontoEmbarque, M, Coluna("PONTO_EMBARQUE")), 21),
           16},
          {35, 91, Data("DD"), 16},
          {35, 103, Mes(), 16},
          {35, 132, Data("YY"), 16},
      }};
  return e;
}

const EdicaoGuia& BelkanPara() {
  constexpr auto M = Desdobramento::Marcado;
  // Only the note numbers and the series move when a page breaks among the memo lines, from
  // columns 23 and 53 to 27 and 50.
  static const EdicaoGuia e{15,
                            14,
                            4,
                            66,
                            85,
                            108,
                            10,
                            true,
                            16,
                            true,
                            false,
                            {
                                {30, 23, Coluna("NOTAS"), 64, 27},
                                {30, 53, Texto(&Form::edSerie), 64, 50},
                                {30, 66, Peso()},
                                {30, 85, Quantidade(10)},
                                {30, 108, Temperatura()},
                                {32, 88, Desdobrado(&Form::edtRemetente, M, ComSif(Remetente()))},
                                {33, 88, Consignatario()},
                                {34, 90, Desdobrado(&Form::edtEmbarcador, M, ComSif(Embarcador()))},
                                {35, 50, Coluna("PLACA_VEICULO")},
                                {35, 88, Coluna("DESTINO")},
                                {36, 35, HoraLacre()},
                                {36, 88, Lacre()},
                                {40, 75, Data("DD"), 16},
                                {40, 98, Mes(), 16},
                                {40, 125, Data("YYYY"), 16},
                            }};
  return e;
}

// The text of `edit` when it is not blank after trimming, else `valor`.
std::string Digitado(const vcl::TEdit& edit, const std::string& valor) {
  // Trimming only decides the choice: an edit holding just spaces yields `valor`, while " Ana " is
  // returned with its spaces.
  return rtl::Trim(edit.Text()).empty() ? valor : edit.Text();
}

// Prints one guide per object. linha_ is the next line to write, and Executa does not clear the
// totals at its start, so each print needs a new object.
class ImpressaoGuia {
 public:
  ImpressaoGuia(Form& form, const EdicaoGuia& edicao) : form_(form), e_(edicao) {}

  void Executa() {
    textprint::TRDprint& rd = *form_.RDprint2;
    db::TQuery& q = *form_.Q_Relatorio;
    rd.SetFonteTamanhoPadrao(textprint::PitchFromCode(3));
    const int F = e_.primeira_linha;
    linha_ = F;
    // The observation and the first-row texts below are read before any Next, so they depend on
    // this position.
    q.First();
    vcl::TMemo& memo = *form_.Memo1;
    const std::string guardado = memo.Text();
    // Must be a named variable created before SetText: a temporary would end with this statement,
    // and the memo would lose its guard while the print is still using the changed text.
    editions::GuardaMemo guarda(memo, e_.memo_devolvido_aparado ? rtl::Trim(guardado) : guardado);
    const std::string obs = q.FieldByName("OBSERVACAO_CERTIFICADO").AsString();
    // A blank observation leaves the memo as it is. With an empty memo, the outer Trim removes the
    // joining space, so "B" does not become " B".
    if (!rtl::Trim(obs).empty()) memo.SetText(rtl::Trim(rtl::Trim(memo.Text()) + " " + obs));
    TextosPrimeiraLinha(q);

    while (!q.Eof()) {
      // Checked before printing a row, so a full page is closed only if another row follows. In
      // Pendaro the tenth row leaves linha_ at 24, and 24 - 14 = 10 breaks only when there is an
      // eleventh.
      if (linha_ - F == e_.linhas_itens) QuebraPagina(Bloco::QuebraItens);
      ImprimeItem(q);
      q.Next();
      ++linha_;
      form_.VerificaDiversos();
    }
    const rtl::TStringList& linhas = memo.Lines();
    // Skipped only when the page is full and the memo has no lines; the last block then closes
    // that page without a new one.
    if (linhas.Count() >= 1 || linha_ - F < e_.linhas_itens) {
      if (linha_ - F == e_.linhas_itens) QuebraPagina(Bloco::QuebraItens);
      // At the top of a page, after a break or with no rows at all, there is nothing above to
      // close off, so the asterisks are left out.
      if (linha_ != F) {
        Escreve(linha_, e_.coluna_descricao, ReplicaCaracter(U'*', 74), 16);
        ++linha_;
      }
    }
    for (int k = 0; k < linhas.Count(); ++k) {
      if (linha_ - F == e_.linhas_itens) QuebraPagina(Bloco::QuebraMemo);
      // The label is repeated on the first line of each page the memo runs on to.
      if (k == 0 || linha_ == F) Escreve(linha_, e_.coluna_descricao, "OBS:", e_.fonte_memo);
      const std::string& linha = linhas[k];
      const std::string texto =
          e_.justifica_memo ? JustificaTexto(linha, 72) : rtl::Utf8Substr(linha, 0, 72);
      Escreve(linha_, e_.coluna_memo, " " + texto, e_.fonte_memo);
      ++linha_;
    }
    // Runs even when the query has no rows, so a guide has at least one block.
    ImprimeBloco(Bloco::Ultimo);
  }

 private:
  void Escreve(int linha, int coluna, const std::string& texto, std::uint16_t fonte) {
    form_.RDprint2->EscreveTextoFonte(linha, coluna, texto, fonte);
  }

  // Called once, on the first row, so these texts stay the same on every page, unlike the values
  // that read a column at each block.
  void TextosPrimeiraLinha(db::TQuery& q) {
    const std::string consignatario = q.FieldByName("CONSIGNATARIO").AsString();
    if (e_.pendaro) {
      consignatario_ = consignatario;
      data_ = editions::DataFaturamento(q.FieldByName("CODIGO_EMPRESA").AsString());
      return;
    }
    consignatario_ = Digitado(*form_.edit_consignatario, consignatario);
    remetente_ = Digitado(*form_.edit_remetente, q.FieldByName("REMETENTE").AsString());
    embarcador_ = Digitado(*form_.edit_embarcador, q.FieldByName("EMBARCADOR").AsString());
    const double digitada = form_.edit_data_emissao->Date();
    // A typed date of 0 means none was entered, and the first row's issue date is used.
    data_ = rtl::TDateTime(digitada > 0 ? digitada : q.FieldByName("DATA_EMISSAO").AsDateTime());
  }

  void ImprimeItem(db::TQuery& q) {
    const double peso = q.FieldByName("PESO").AsFloat();
    const double quantidade = q.FieldByName("QUANTIDADE").AsFloat();
    Escreve(linha_, e_.coluna_descricao, q.FieldByName("DESCRICAO").AsString(), 64);
    Escreve(linha_, e_.coluna_peso, AlinhaDireita(rtl::FormatFloat(",0.000", peso), 15), 64);
    Escreve(linha_, e_.coluna_quantidade, AlinhaDireita(rtl::FormatFloat(",0.00", quantidade), 9),
            64);
    Escreve(linha_, e_.coluna_natureza, q.FieldByName("NATUREZA_VOLUME").AsString(), 64);
    // Sums the unrounded values, so a total can differ from the printed rows: two weights of
    // 0.0004 each print as 0.000, but their total prints as 0.001.
    peso_ += peso;
    quantidade_ += quantidade;
  }

  void ImprimeBloco(Bloco bloco) {
    // Built anew for each block because the totals are copied into it.
    const Contexto c{form_, peso_, quantidade_, consignatario_, remetente_, embarcador_, data_};
    for (const CampoBloco& campo : e_.bloco) {
      // A column of 0 means the field does not move. Breaks made before the memo loop pass
      // QuebraItens and keep the normal columns.
      const int coluna = bloco == Bloco::QuebraMemo && campo.coluna_quebra_memo != 0
                             ? campo.coluna_quebra_memo
                             : campo.coluna;
      Escreve(campo.linha, coluna, campo.valor(c), campo.fonte);
    }
  }

  void QuebraPagina(Bloco bloco) {
    // The block has to come first: it belongs to the page being closed and needs the totals that
    // are cleared below. A page holding only memo lines therefore shows totals of zero.
    ImprimeBloco(bloco);
    form_.RDprint2->IniciaPagina();
    linha_ = e_.primeira_linha;
    peso_ = 0;
    quantidade_ = 0;
  }

  Form& form_;
  // Refers to one of the static descriptions, which outlive the print.
  const EdicaoGuia& e_;
  int linha_ = 0;
  double peso_ = 0;
  double quantidade_ = 0;
  std::string consignatario_, remetente_, embarcador_;
  rtl::TDateTime data_;
};

}  // namespace

void ImprimeGuiaTransitoPendaro(TF_CertificadoInspecao*& Form) {
  ImpressaoGuia(*Form, Pendaro()).Executa();
}

void ImprimeGuiaTransitoBelkan(TF_CertificadoInspecao*& Form) {
  ImpressaoGuia(*Form, Belkan()).Executa();
}

void ImprimeGuiaTransitoBelkanPara(TF_CertificadoInspecao*& Form) {
  ImpressaoGuia(*Form, BelkanPara()).Executa();
}
