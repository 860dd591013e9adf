// The certificate form's editions without lot stamps: one procedure over
// the description of each edition. The procedure sets the devices up, fixes
// the first row's texts, prints the item rows R to a page with the page
// block at every break (and "CONTINUA..." where the edition writes it), a
// line of asterisks after the last row, the observation as the edition
// prints it (the memo's lines under "OBS:", or slices of the observation
// text), a temperature line where the edition has one, and the last block.
// The guides append the first row's order observation to the memo and give
// it its text back on every exit, a failing statement included, so that the
// next print does not append the observation twice.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DataFaturamento.h"
#include "ImpressaoEdicoesSimples.h"
#include "Observacao.h"
#include "Rotinas.h"
#include "rtl/datetime.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "rtl/utf8.h"
#include "textprint/font_set.h"

namespace {

using Form = TF_CertificadoInspecao;
using Dispositivo = textprint::TRDprint* Form::*;

// Which block a page block is: one that ends a page during the item rows,
// during the observation, just before the third observation slice, or the
// last one.
enum class Bloco { QuebraItens, QuebraObservacao, QuebraTerceiraFatia, Ultimo };

// What the texts of a row or a block read besides the form.
struct Contexto {
  const Form& form;
  double peso;
  double quantidade;
  const std::string& consignatario;
  const std::string& remetente;
  const std::string& embarcador;
  rtl::TDateTime data;
  Bloco bloco;

  std::string Coluna(const char* nome) const {
    return form.Q_Relatorio->FieldByName(nome).AsString();
  }
  bool Desdobra() const { return form.CheckBox2->Checked(); }
};

using Valor = std::function<std::string(const Contexto&)>;

// One text of an item row or a page block. `coluna_quebra_observacao` (when
// not 0) is its column in a block that breaks a page during the
// observation; `somente_ultimo` texts print in the last block only.
struct Campo {
  int linha;
  int coluna;
  Valor valor;
  std::uint16_t fonte = 64;
  int coluna_quebra_observacao = 0;
  bool somente_ultimo = false;
};

// A device setting made before the first text.
struct Ajuste {
  Dispositivo dispositivo;
  enum { Linhas, Colunas, LinhasPorPolegada, Passo } configuracao;
  int valor;
};

// Where the first-row texts come from.
enum class Textos {
  Pendaro,            // CONSIGNATARIO, the billing date
  TipadoOuPrimeira,   // typed or the first row's; typed date or DATA_EMISSAO
  CertificadoBelkan,  // the registration in front of sender and shipper
  TipadoFaturamento,  // typed or the first row's; typed date or the billing date
};

// How the observation prints.
enum class Observacao {
  LinhasMemo,       // the memo's lines under "OBS:"
  FatiasSemLimite,  // slices of 126 until the text ends
  TresFatias,       // at most three slices of 126, then the grades
  FatiasDe86,       // at most three slices of 86
};

// How the memo is changed and given back.
enum class Memo {
  Intocado,
  AcrescentaAparado,  // trimmed memo, a blank and the order observation, trimmed
  Acrescenta,         // memo, a blank and the order observation, trimmed
};

constexpr Dispositivo kRD1 = &Form::RDprint1;
constexpr Dispositivo kRD2 = &Form::RDprint2;
const Ajuste kPasso3{kRD2, Ajuste::Passo, 3};

// A line of one repeated character.
struct Repeticao {
  int quantidade;
  int coluna;
  std::uint16_t fonte;
};

// "CONTINUA..." before a new page: at `linha` (0: the last item row's line,
// none before a row was printed) and `coluna`; `coluna` 0: none.
struct Continuacao {
  int linha = 0;
  int coluna = 0;
  std::uint16_t fonte = 64;
};

// Where the observation prints: "OBS:" and the slices at `coluna`, the
// memo's lines after a blank at `coluna_linha`, cut or widened to `largura`.
struct Posicao {
  int coluna = 6;
  int coluna_linha = 12;
  int largura = 72;
  bool justifica = true;
  std::uint16_t fonte = 64;
};

// The description of one edition; the defaults are the Belkan guide's.
struct EdicaoSimples {
  Dispositivo dispositivo = kRD2;
  std::vector<Ajuste> ajustes = {kPasso3};
  int primeira_linha = 15;  // F
  int linhas_itens = 10;    // R
  std::vector<Campo> item;  // line 0: the current line
  // The column added to the page's quantity total.
  const char* coluna_quantidade = "QUANTIDADE";
  Repeticao asteriscos{74, 6, 16};
  Continuacao continua{};
  Textos textos = Textos::TipadoOuPrimeira;
  Memo memo = Memo::Intocado;
  bool memo_devolvido_aparado = false;
  // The condition of the asterisk line besides a page not full: the memo
  // has lines, else the observation text is not empty.
  bool condicao_linhas_memo = true;
  Observacao observacao = Observacao::LinhasMemo;
  Posicao obs{};
  bool temperatura_final = false;  // "Temp.: " and the grades before the last block
  bool limpa_diversos = false;     // the "DIVERSOS" flags cleared at the end
  std::vector<Campo> bloco;
};

// Values of rows and blocks.
Valor Coluna(const char* nome) {
  return [nome](const Contexto& c) { return c.Coluna(nome); };
}
Valor Inicio(Valor valor, int n) {
  return [valor, n](const Contexto& c) {
    return rtl::Utf8Substr(valor(c), 0, static_cast<std::size_t>(n));
  };
}
// A number column with `mascara`, right-aligned in `largura`.
Valor Numero(const char* nome, const char* mascara, int largura) {
  return [nome, mascara, largura](const Contexto& c) {
    return AlinhaDireita(rtl::FormatFloat(mascara, c.form.Q_Relatorio->FieldByName(nome).AsFloat()),
                         largura);
  };
}
Valor Texto(vcl::TEdit* Form::*edit) {
  return [edit](const Contexto& c) { return (c.form.*edit)->Text(); };
}
// The split edit when the box is checked (and, under `nao_vazio`, the edit
// holds text), else `valor`.
Valor Desdobrado(vcl::TEdit* Form::*edit, Valor valor, bool nao_vazio = false) {
  return [edit, valor, nao_vazio](const Contexto& c) {
    const std::string texto = (c.form.*edit)->Text();
    return c.Desdobra() && (!nao_vazio || !texto.empty()) ? texto : valor(c);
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
Valor Graus() {
  return [](const Contexto& c) { return c.form.edGrau1->Text() + " " + c.form.edGrau2->Text(); };
}
Valor Consignatario() {
  return [](const Contexto& c) { return c.consignatario; };
}
Valor Remetente() {
  return [](const Contexto& c) { return c.remetente; };
}
Valor Embarcador() {
  return [](const Contexto& c) { return c.embarcador; };
}
// "DIVERSOS" when the rows go to several customers, else `valor`.
Valor Diversos(Valor valor) {
  return [valor](const Contexto& c) { return c.form.Diversos ? "DIVERSOS" : valor(c); };
}
Valor HoraLacre() {
  return [](const Contexto& c) {
    const double hora = c.form.VexlorDateTimeEdit3->Time();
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
Valor Empresa(const char* nome) {
  return [nome](const Contexto& c) { return c.form.Q_Empresa->FieldByName(nome).AsString(); };
}
// The company's registration, " - " and `valor`.
Valor ComSif(Valor valor) { return Juntos({Coluna("SIF_EMPRESA"), Fixo(" - "), valor}); }
Valor MarcaBelkan() {
  return Juntos({Coluna("NOME_FANTASIA"), Fixo(" - S.I.F.: "), Coluna("SIF_EMPRESA")});
}

// The item rows of the Belkan and Pendaro editions.
std::vector<Campo> ItemBelkan(int d, int p, int q, int n, int largura_quantidade) {
  return {{0, d, Coluna("DESCRICAO")},
          {0, p, Numero("PESO", ",0.000", 15)},
          {0, q, Numero("QUANTIDADE", ",0.00", largura_quantidade)},
          {0, n, Coluna("NATUREZA_VOLUME")}};
}

// The fixed registrations of two plants.
constexpr const char* kMarcaPendaro = "PENDARO - S.I.F.: 4321";
constexpr const char* kRegistroVoltrina = "S.I.F.: 2468";

const EdicaoSimples& Zantor() {
  static const EdicaoSimples e{.dispositivo = kRD1,
                               .ajustes = {{kRD1, Ajuste::Linhas, 44},
                                           {kRD1, Ajuste::Colunas, 94},
                                           {kRD1, Ajuste::Passo, 1}},
                               .primeira_linha = 12,
                               .item = {{0, 4, Inicio(Coluna("DESCRICAO"), 50)},
                                        {0, 55, Numero("PESO", ",0.000", 10), 0},
                                        {0, 66, Numero("QUANTIDADE", ",0.00", 7), 0},
                                        {0, 78, Coluna("NATUREZA_VOLUME"), 0}},
                               .asteriscos = {90, 3, 0},
                               .continua = {22, 4, 0},
                               .textos = Textos::TipadoFaturamento,
                               .condicao_linhas_memo = false,
                               .observacao = Observacao::FatiasDe86,
                               .obs = {.coluna = 4, .fonte = 0},
                               .bloco = {
                                   {24, 12, Coluna("NOTAS"), 0},
                                   {24, 45, Texto(&Form::edSerie), 0},
                                   {24, 75, Graus(), 0},
                                   {26, 18, Remetente(), 0},
                                   {26, 56, Diversos(Consignatario()), 0},
                                   {27, 17, Juntos({Fixo("ZANTOR - SIF "), Coluna("SIF")}), 0},
                                   {28, 23, Fixo("ZANTOR"), 0},
                                   {28, 56, Empresa("NOME_EMPRESA"), 0},
                                   {29, 18, Coluna("PLACA_VEICULO"), 0},
                                   {29, 53, Diversos(Coluna("DESTINO")), 0},
                                   {30, 24, HoraLacre(), 0},
                                   {31, 13, Coluna("NUMERO_LACRE"), 0},
                                   {32, 55,
                                    [](const Contexto& c) {
                                      return c.form.edVias->Value() > 0 ? c.form.edVias->Text()
                                                                        : std::string();
                                    },
                                    0},
                                   {34, 47, Inicio(Coluna("PONTO_EMBARQUE"), 21)},
                                   {34, 66, Data("DD"), 0},
                                   {34, 71, Mes(), 0},
                                   {34, 89, Data("YY"), 0},
                               }};
  return e;
}

const EdicaoSimples& Voltrina() {
  static const EdicaoSimples e{
      .ajustes = {kPasso3, {kRD2, Ajuste::LinhasPorPolegada, 1}, {kRD2, Ajuste::Linhas, 68}},
      .primeira_linha = 19,
      .linhas_itens = 19,
      .item = {{0, 4, Coluna("DESCRICAO")},
               {0, 73, Numero("PESO", ",0.000", 15)},
               {0, 95, Numero("NUMERO_VOLUMES", ",0.00", 9)},
               {0, 115, Coluna("EMBALAGEM")}},
      .coluna_quantidade = "NUMERO_VOLUMES",
      .asteriscos = {78, 2, 16},
      .textos = Textos::TipadoFaturamento,
      .memo = Memo::Acrescenta,
      .memo_devolvido_aparado = true,
      .obs = {.coluna = 4, .coluna_linha = 8, .largura = 74},
      .limpa_diversos = true,
      .bloco = {
          {39, 19, Coluna("NOTAS")},
          {39, 56, Texto(&Form::edSerie)},
          {39, 73, Peso()},
          {39, 95, Quantidade(10)},
          {42, 23, Coluna("PONTO_EMBARQUE"), 128},
          {42, 84, Remetente(), 128},
          {44, 23, Fixo("VOLTRINA"), 128},
          {44, 88, Diversos(Consignatario()), 128},
          {46, 33, Fixo(kRegistroVoltrina), 128},
          {46, 88, Embarcador(), 128},
          {48, 26, Coluna("MEIO_TRANSPORTE"), 128},
          {48, 84, Diversos(Coluna("DESTINO")), 128},
          {50, 23, HoraLacre(), 128},
          {50, 84,
           [](const Contexto& c) {
             const std::string lacre = c.Coluna("NUMERO_LACRE");
             return lacre.empty() ? lacre : lacre + " / S.I.F " + c.Coluna("SIF");
           },
           128},
          {51, 71,
           [](const Contexto& c) { return rtl::FormatFloat("00", c.form.edVias->Value()); }},
          {54, 66, Inicio(Coluna("CIDADE"), 20)},
          {54, 97, Data("DD")},
          {54, 107, Mes()},
          {54, 127, Data("YYYY")},
      }};
  return e;
}

const EdicaoSimples& CertificadoBelkan() {
  static const EdicaoSimples e{
      .dispositivo = kRD1,
      .item = ItemBelkan(6, 68, 92, 110, 10),
      .asteriscos = {73, 6, 16},
      .continua = {.coluna = 124},
      .textos = Textos::CertificadoBelkan,
      .observacao = Observacao::FatiasSemLimite,
      .temperatura_final = true,
      .bloco = {
          {25, 22, Coluna("NOTAS")},
          {25, 52, Texto(&Form::edSerie)},
          {25, 68, Peso(), 64, 0, true},
          {25, 92, Quantidade(10), 64, 0, true},
          {27, 90, Desdobrado(&Form::edtRemetente, Remetente())},
          {28, 28, Desdobrado(&Form::edtMarca, MarcaBelkan())},
          {28, 90, Consignatario()},
          {29, 35, Desdobrado(&Form::edtEstabelecimentoOrigem, Coluna("ESTABELECIMENTO_ORIGEM"))},
          {29, 90, Desdobrado(&Form::edtEmbarcador, Embarcador())},
          {30, 52, Coluna("PLACA_VEICULO")},
          {30, 90, Coluna("DESTINO")},
          {31, 35, HoraLacre()},
          {31, 90, Coluna("NUMERO_LACRE")},
          {33, 71,
           [](const Contexto& c) {
             const double vias = c.form.edVias->Value();
             return vias > 0 ? rtl::FormatFloat("00", vias) : std::string();
           },
           0},
          // The split boarding point only in a block that ends a page of rows.
          {35, 54,
           [](const Contexto& c) {
             const std::string ponto = c.Desdobra() && c.bloco == Bloco::QuebraItens
                                           ? c.form.edtPontoEmbarque->Text()
                                           : c.Coluna("PONTO_EMBARQUE");
             return rtl::Utf8Substr(ponto, 0, 21);
           },
           16},
          {35, 92, Data("DD"), 16},
          {35, 102, Mes(), 16},
          {35, 132, Data("YY"), 16},
      }};
  return e;
}

const EdicaoSimples& CertificadoBelkanPara() {
  static const EdicaoSimples e{
      .linhas_itens = 14,
      .item = ItemBelkan(4, 66, 85, 108, 10),
      .asteriscos = {73, 4, 16},
      .continua = {.coluna = 122},
      .textos = Textos::CertificadoBelkan,
      .condicao_linhas_memo = false,
      .observacao = Observacao::TresFatias,
      .obs = {.coluna = 4},
      .temperatura_final = true,
      .bloco = {
          {30, 23, Coluna("NOTAS")},
          {30, 53, Texto(&Form::edSerie)},
          {30, 66, Peso()},
          {30, 85, Quantidade(10)},
          {32, 88, Desdobrado(&Form::edtRemetente, Remetente())},
          {33, 88, Consignatario()},
          {34, 36, Desdobrado(&Form::edtEstabelecimentoOrigem, Coluna("ESTABELECIMENTO_ORIGEM"))},
          // Before the third slice the unchecked shipper is the company's.
          {34, 88,
           Desdobrado(&Form::edtEmbarcador,
                      [](const Contexto& c) {
                        return c.bloco == Bloco::QuebraTerceiraFatia
                                   ? c.Coluna("SIF_EMPRESA") + " - " +
                                         c.form.Q_Empresa->FieldByName("NOME_EMPRESA").AsString()
                                   : c.embarcador;
                      })},
          {35, 50, Coluna("PLACA_VEICULO")},
          {35, 88, Coluna("DESTINO")},
          {36, 35, HoraLacre()},
          {36, 88, Coluna("NUMERO_LACRE")},
          {40, 75, Data("DD"), 16},
          {40, 98, Mes(), 16},
          {40, 125, Data("YYYY"), 16},
      }};
  return e;
}

const EdicaoSimples& GuiaPendaro() {
  static const EdicaoSimples e{
      .primeira_linha = 14,
      .item = ItemBelkan(6, 70, 90, 110, 9),
      .textos = Textos::Pendaro,
      .memo = Memo::AcrescentaAparado,
      .obs = {.justifica = false},
      .bloco = {
          {24, 25, Coluna("NOTAS")},
          {24, 52, Texto(&Form::edSerie)},
          {24, 70, Peso()},
          {24, 90, Quantidade(9)},
          {24, 110, Temperatura()},
          {27, 31, Inicio(Desdobrado(&Form::edtPontoEmbarque, Coluna("PONTO_EMBARQUE"), true), 21)},
          {27, 90, Desdobrado(&Form::edtRemetente, Coluna("REMETENTE"), true)},
          {28, 25, Desdobrado(&Form::edtMarca, Fixo(kMarcaPendaro), true)},
          {28, 90, Consignatario()},
          {29, 35,
           Desdobrado(&Form::edtEstabelecimentoOrigem, Coluna("ESTABELECIMENTO_ORIGEM"), true)},
          {29, 90, Desdobrado(&Form::edtEmbarcador, Coluna("EMBARCADOR"), true)},
          {30, 50, Coluna("PLACA_VEICULO")},
          {30, 90, Coluna("DESTINO")},
          {31, 39, HoraLacre()},
          {31, 90, Lacre()},
          {32, 80, [](const Contexto& c) { return c.form.edVias->Text(); }},
          {35, 33,
           [](const Contexto& c) {
             return AlinhaDireita(c.form.Q_Empresa->FieldByName("CIDADE").AsString(), 30);
           },
           16},
          {35, 88, Data("DD"), 16},
          {35, 99, Mes(), 16},
          {35, 126, Data("YY"), 16},
      }};
  return e;
}

const EdicaoSimples& GuiaBelkan() {
  static const EdicaoSimples e{
      .item = ItemBelkan(6, 70, 90, 110, 9),
      .memo = Memo::AcrescentaAparado,
      .bloco = {
          {25, 22, Coluna("NOTAS")},
          {25, 52, Texto(&Form::edSerie)},
          {25, 70, Peso()},
          {25, 90, Quantidade(9)},
          {25, 110, Temperatura()},
          {27, 90, Desdobrado(&Form::edtRemetente, ComSif(Remetente()))},
          {28, 25, Desdobrado(&Form::edtMarca, MarcaBelkan())},
          {28, 90, Consignatario()},
          {29, 35, Desdobrado(&Form::edtEstabelecimentoOrigem, Coluna("ESTABELECIMENTO_ORIGEM"))},
          {29, 90, Desdobrado(&Form::edtEmbarcador, ComSif(Embarcador()))},
          {30, 50, Coluna("PLACA_VEICULO")},
          {30, 90, Coluna("DESTINO")},
          {31, 35, HoraLacre()},
          {31, 90, Lacre()},
          {35, 54, Inicio(Desdobrado(&Form::edtPontoEmbarque, Coluna("PONTO_EMBARQUE")), 21), 16},
          {35, 91, Data("DD"), 16},
          {35, 103, Mes(), 16},
          {35, 132, Data("YY"), 16},
      }};
  return e;
}

const EdicaoSimples& GuiaBelkanPara() {
  static const EdicaoSimples e{.linhas_itens = 14,
                               .item = ItemBelkan(4, 66, 85, 108, 9),
                               .asteriscos = {74, 4, 16},
                               .memo = Memo::AcrescentaAparado,
                               .memo_devolvido_aparado = true,
                               .obs = {.coluna = 4, .coluna_linha = 10, .fonte = 16},
                               .bloco = {
                                   {30, 23, Coluna("NOTAS"), 64, 27},
                                   {30, 53, Texto(&Form::edSerie), 64, 50},
                                   {30, 66, Peso()},
                                   {30, 85, Quantidade(10)},
                                   {30, 108, Temperatura()},
                                   {32, 88, Desdobrado(&Form::edtRemetente, ComSif(Remetente()))},
                                   {33, 88, Consignatario()},
                                   {34, 90, Desdobrado(&Form::edtEmbarcador, ComSif(Embarcador()))},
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
  return rtl::Trim(edit.Text()).empty() ? valor : edit.Text();
}

class ImpressaoSimples {
 public:
  ImpressaoSimples(Form& form, const EdicaoSimples& edicao) : form_(form), e_(edicao) {}

  void Executa() {
    for (const Ajuste& a : e_.ajustes) Ajusta(a);
    db::TQuery& q = *form_.Q_Relatorio;
    const int F = e_.primeira_linha;
    linha_ = F;
    q.First();
    vcl::TMemo& memo = *form_.Memo1;
    const std::string guardado = memo.Text();
    std::optional<editions::GuardaMemo> guarda;
    if (e_.memo != Memo::Intocado) {
      guarda.emplace(memo, e_.memo_devolvido_aparado ? rtl::Trim(guardado) : guardado);
      const std::string obs = q.FieldByName("OBSERVACAO_CERTIFICADO").AsString();
      if (!rtl::Trim(obs).empty()) {
        const std::string texto =
            e_.memo == Memo::Acrescenta ? memo.Text() : rtl::Trim(memo.Text());
        memo.SetText(rtl::Trim(texto + " " + obs));
      }
    }
    TextosPrimeiraLinha(q);
    // The observation text of the editions that print it in slices: the
    // memo, a blank and the current order's observation, trimmed.
    std::string obs_pedido, observacao;
    if (e_.observacao != Observacao::LinhasMemo) {
      obs_pedido = form_.Q_Pedidos->FieldByName("OBSERVACAO_CERTIFICADO").AsString();
      observacao = rtl::Trim(memo.Text() + " " + obs_pedido);
    }

    while (!q.Eof()) {
      if (linha_ - F == e_.linhas_itens) QuebraPagina(Bloco::QuebraItens);
      ImprimeItem(q);
      ultima_linha_item_ = linha_;
      q.Next();
      ++linha_;
      form_.VerificaDiversos();
    }
    const bool ha_observacao =
        e_.condicao_linhas_memo ? memo.Lines().Count() >= 1 : !observacao.empty();
    if (ha_observacao || linha_ - F < e_.linhas_itens) {
      if (linha_ - F == e_.linhas_itens) QuebraPagina(Bloco::QuebraItens);
      if (linha_ != F) {
        Escreve(linha_, e_.asteriscos.coluna, ReplicaCaracter(U'*', e_.asteriscos.quantidade),
                e_.asteriscos.fonte);
        ++linha_;
      }
    }
    switch (e_.observacao) {
      case Observacao::LinhasMemo:
        LinhasMemo(memo.Lines());
        break;
      case Observacao::FatiasSemLimite:
        if (rtl::Utf8Length(rtl::Trim(memo.Text())) + rtl::Utf8Length(rtl::Trim(obs_pedido)) >= 2) {
          FatiasSemLimite(observacao);
        }
        break;
      case Observacao::TresFatias:
        TresFatias(observacao);
        break;
      case Observacao::FatiasDe86:
        FatiasDe86(observacao);
        break;
    }
    if (e_.temperatura_final) {
      Escreve(linha_, e_.obs.coluna,
              "Temp.: " + form_.edGrau1->Text() + " " + form_.edGrau2->Text(), 64);
    }
    ImprimeBloco(Bloco::Ultimo);
    if (e_.limpa_diversos) {
      form_.DiversosVerificado = false;
      form_.Diversos = false;
    }
  }

 private:
  textprint::TRDprint& Rd() { return *(form_.*e_.dispositivo); }
  void Escreve(int linha, int coluna, const std::string& texto, std::uint16_t fonte) {
    Rd().EscreveTextoFonte(linha, coluna, texto, fonte);
  }

  void Ajusta(const Ajuste& a) {
    textprint::TRDprint& rd = *(form_.*a.dispositivo);
    switch (a.configuracao) {
      case Ajuste::Linhas:
        rd.SetTamanhoQteLinhas(a.valor);
        break;
      case Ajuste::Colunas:
        rd.SetTamanhoQteColunas(a.valor);
        break;
      case Ajuste::LinhasPorPolegada:
        rd.SetTamanhoQteLPP(textprint::LinesPerInchFromCode(a.valor));
        break;
      case Ajuste::Passo:
        rd.SetFonteTamanhoPadrao(textprint::PitchFromCode(a.valor));
        break;
    }
  }

  void TextosPrimeiraLinha(db::TQuery& q) {
    auto coluna = [&q](const char* nome) { return q.FieldByName(nome).AsString(); };
    const double digitada = form_.edit_data_emissao->Date();
    switch (e_.textos) {
      case Textos::Pendaro:
        consignatario_ = coluna("CONSIGNATARIO");
        data_ = editions::DataFaturamento(coluna("CODIGO_EMPRESA"));
        return;
      case Textos::CertificadoBelkan: {
        const std::string consignatario = rtl::Trim(form_.edit_consignatario->Text());
        consignatario_ = consignatario.empty() ? coluna("CONSIGNATARIO") : consignatario;
        remetente_ =
            coluna("SIF_EMPRESA") + " - " + Digitado(*form_.edit_remetente, coluna("REMETENTE"));
        embarcador_ =
            coluna("SIF_EMPRESA") + " - " + Digitado(*form_.edit_embarcador, coluna("REMETENTE"));
        data_ =
            rtl::TDateTime(digitada > 0 ? digitada : q.FieldByName("DATA_EMISSAO").AsDateTime());
        return;
      }
      case Textos::TipadoOuPrimeira:
      case Textos::TipadoFaturamento:
        consignatario_ = Digitado(*form_.edit_consignatario, coluna("CONSIGNATARIO"));
        remetente_ = Digitado(*form_.edit_remetente, coluna("REMETENTE"));
        embarcador_ = Digitado(*form_.edit_embarcador, coluna("EMBARCADOR"));
        if (digitada > 0) {
          data_ = rtl::TDateTime(digitada);
        } else if (e_.textos == Textos::TipadoFaturamento) {
          data_ = editions::DataFaturamento(coluna("CODIGO_EMPRESA"));
        } else {
          data_ = rtl::TDateTime(q.FieldByName("DATA_EMISSAO").AsDateTime());
        }
        return;
    }
  }

  Contexto Agora(Bloco bloco) const {
    return Contexto{form_,      peso_,       quantidade_, consignatario_,
                    remetente_, embarcador_, data_,       bloco};
  }

  void ImprimeItem(db::TQuery& q) {
    const Contexto c = Agora(Bloco::QuebraItens);
    for (const Campo& campo : e_.item) Escreve(linha_, campo.coluna, campo.valor(c), campo.fonte);
    peso_ += q.FieldByName("PESO").AsFloat();
    quantidade_ += q.FieldByName(e_.coluna_quantidade).AsFloat();
  }

  void ImprimeBloco(Bloco bloco) {
    const Contexto c = Agora(bloco);
    const bool quebra_observacao =
        bloco == Bloco::QuebraObservacao || bloco == Bloco::QuebraTerceiraFatia;
    for (const Campo& campo : e_.bloco) {
      if (campo.somente_ultimo && bloco != Bloco::Ultimo) continue;
      const int coluna = quebra_observacao && campo.coluna_quebra_observacao != 0
                             ? campo.coluna_quebra_observacao
                             : campo.coluna;
      Escreve(campo.linha, coluna, campo.valor(c), campo.fonte);
    }
  }

  void QuebraPagina(Bloco bloco) {
    ImprimeBloco(bloco);
    if (e_.continua.coluna != 0) {
      const int linha = e_.continua.linha != 0 ? e_.continua.linha : ultima_linha_item_;
      if (linha > 0) Escreve(linha, e_.continua.coluna, "CONTINUA...", e_.continua.fonte);
    }
    Rd().IniciaPagina();
    linha_ = e_.primeira_linha;
    peso_ = 0;
    quantidade_ = 0;
  }
  // The page break of the observation, when the page is full.
  void QuebraSeCheia(Bloco bloco) {
    if (linha_ - e_.primeira_linha == e_.linhas_itens) QuebraPagina(bloco);
  }
  void Fatia(const std::string& fatia) {
    Escreve(linha_, e_.obs.coluna, form_.RemoveQuebraLinha(rtl::Trim(fatia)), e_.obs.fonte);
    ++linha_;
  }

  void LinhasMemo(const rtl::TStringList& linhas) {
    for (int k = 0; k < linhas.Count(); ++k) {
      QuebraSeCheia(Bloco::QuebraObservacao);
      if (k == 0 || linha_ == e_.primeira_linha) {
        Escreve(linha_, e_.obs.coluna, "OBS:", e_.obs.fonte);
      }
      const std::string& linha = linhas[k];
      const std::string texto =
          e_.obs.justifica ? JustificaTexto(linha, e_.obs.largura)
                           : rtl::Utf8Substr(linha, 0, static_cast<std::size_t>(e_.obs.largura));
      Escreve(linha_, e_.obs.coluna_linha, " " + texto, e_.obs.fonte);
      ++linha_;
    }
  }
  // Slices of 126 until the text holds nothing but blanks.
  void FatiasSemLimite(std::string texto) {
    while (!rtl::Trim(texto).empty()) {
      QuebraSeCheia(Bloco::QuebraObservacao);
      Fatia(rtl::Utf8Substr(texto, 0, 126));
      texto = rtl::Utf8Substr(texto, 126, std::string::npos);
    }
  }
  // At most three slices; after the third the grades without a label.
  void TresFatias(const std::string& texto) {
    const std::vector<std::string> fatias = editions::FatiasObservacao(form_, texto);
    for (std::size_t i = 0; i < fatias.size(); ++i) {
      QuebraSeCheia(i == 2 ? Bloco::QuebraTerceiraFatia : Bloco::QuebraObservacao);
      Fatia(fatias[i]);
    }
    if (fatias.size() == 3) {
      Escreve(linha_, e_.obs.coluna, form_.edGrau1->Text() + " " + form_.edGrau2->Text(), 64);
      ++linha_;
    }
  }
  // Slices of 86 from positions 1, 87 and 173, each printed when the text
  // reaches its first position.
  void FatiasDe86(const std::string& texto) {
    const std::size_t n = rtl::Utf8Length(texto);
    for (std::size_t k = 0; k < 3 && n > k * 86; ++k) {
      QuebraSeCheia(Bloco::QuebraObservacao);
      Fatia(rtl::Utf8Substr(texto, k * 86, 86));
    }
  }

  Form& form_;
  const EdicaoSimples& e_;
  int linha_ = 0;
  int ultima_linha_item_ = 0;
  double peso_ = 0;
  double quantidade_ = 0;
  std::string consignatario_, remetente_, embarcador_;
  rtl::TDateTime data_;
};

}  // namespace

void ImprimeCertificadoSanitarioZantor(TF_CertificadoInspecao*& Form) {
  ImpressaoSimples(*Form, Zantor()).Executa();
}
void ImprimeGuiaTransitoVoltrina(TF_CertificadoInspecao*& Form) {
  ImpressaoSimples(*Form, Voltrina()).Executa();
}
void ImprimeCertificadoSanitarioBelkan(TF_CertificadoInspecao*& Form) {
  ImpressaoSimples(*Form, CertificadoBelkan()).Executa();
}
void ImprimeCertificadoSanitarioBelkanPara(TF_CertificadoInspecao*& Form) {
  ImpressaoSimples(*Form, CertificadoBelkanPara()).Executa();
}
void ImprimeGuiaTransitoPendaro(TF_CertificadoInspecao*& Form) {
  ImpressaoSimples(*Form, GuiaPendaro()).Executa();
}
void ImprimeGuiaTransitoBelkan(TF_CertificadoInspecao*& Form) {
  ImpressaoSimples(*Form, GuiaBelkan()).Executa();
}
void ImprimeGuiaTransitoBelkanPara(TF_CertificadoInspecao*& Form) {
  ImpressaoSimples(*Form, GuiaBelkanPara()).Executa();
}
