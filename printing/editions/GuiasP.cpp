// The P-family transit guides: one procedure over the header rules, item
// row and footers of PaginaP, run on one description per guide. The
// Pitocor guide prints the guide statement with the observation on every
// full page; the PitocorNorte guide prints the host's query on a shorter
// form and breaks the observation into the memo's lines; the Veldrin guide
// rebuilds the order selection and prints one guide per invoice note. The
// guides that put text into Memo1 give it back on every exit.
#include "FamiliaP.h"
#include "Observacao.h"
#include "PaginaP.h"
#include "Rotinas.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "rtl/utf8.h"

namespace editions {
namespace {

using namespace familia_p;

// Where the guide's rows come from.
enum class Fonte { ConsultaGuia, DoHost, Veldrin };
// How the observation is printed after the rows.
enum class ObservacaoGuia {
  Fatias,        // slices of "*" x 126 + "Obs:" + memo, also on every full page
  LinhasMemo,    // 8 memo lines widened to 74 under "OBS:"
  FatiasDoMemo,  // up to 5 slices of 126 of the memo's text over up to 10 lines
};

struct Guia {
  Fonte fonte;
  int primeira_linha;
  int linhas_pagina;
  ColunasItem item;
  Rodape rodape;
  Regras regras;
  RegrasCabecalho cabecalho;
  bool data_emissao = false;      // edit_data_emissao when filled, else today
  bool por_nota = false;          // a note-closing block and a new page on a change of note
  int coluna_origem_no_laco = 0;  // the origin's column in the item loop's footer (0: as the table)
  ObservacaoGuia observacao;
  int coluna_estrelas;  // the column of the line of 74 "*"
};

constexpr ColunasItem kItemGuia{5, 76, 96, 9, 115};

const Guia kPitocor{
    .fonte = Fonte::ConsultaGuia,
    .primeira_linha = 12,
    .linhas_pagina = 15,
    .item = kItemGuia,
    .rodape = kRodapeGuia,
    .regras = {.desdobramento = true, .vias_sempre = false, .cidade = true},
    .cabecalho = {.cordavina = true, .edits = true, .edit_consignatario = true},
    .data_emissao = true,
    .observacao = ObservacaoGuia::Fatias,
    .coluna_estrelas = 5,
};

const Guia kPitocorNorte{
    .fonte = Fonte::DoHost,
    .primeira_linha = 11,
    .linhas_pagina = 12,
    .item = {9, 76, 97, 9, 110},
    .rodape = kRodapeCurto,
    .regras = {},
    .cabecalho = {},
    .coluna_origem_no_laco = 24,
    .observacao = ObservacaoGuia::LinhasMemo,
    .coluna_estrelas = 9,
};

const Guia kVeldrin{
    .fonte = Fonte::Veldrin,
    .primeira_linha = 12,
    .linhas_pagina = 15,
    .item = kItemGuia,
    .rodape = kRodapeGuia,
    .regras = {},
    .cabecalho = {.cordavina = true},
    .por_nota = true,
    .observacao = ObservacaoGuia::FatiasDoMemo,
    .coluna_estrelas = 5,
};

constexpr int kLarguraFatia = 126;

class ImpressaoGuia {
 public:
  ImpressaoGuia(TF_CertificadoInspecao*& form, const Guia& g)
      : g_(g), pagina_(form, g.regras), guarda_(*form->Memo1) {}

  void Executa();

 private:
  db::TQuery& Relatorio() { return pagina_.Relatorio(); }
  vcl::TMemo& Memo() { return *pagina_.Form().Memo1; }
  int Deslocamento() const { return linha_ - g_.primeira_linha; }
  // The guide footer, a new page and the first item line.
  void Quebra(const Variante& variante = {}) {
    pagina_.ImprimeRodape(g_.rodape, variante);
    pagina_.NovaPagina();
    linha_ = g_.primeira_linha;
  }
  void Fatia();
  void ObservacaoFatias();
  void LinhaEstrelas();
  void ObservacaoLinhasMemo();
  void ObservacaoFatiasDoMemo();

  const Guia& g_;
  PaginaP pagina_;
  GuardaMemo guarda_;
  int linha_ = 0;
  std::string observacao_, observacao_inicial_;
  int reservadas_ = 0;
};

// One slice of the Pitocor guide's observation: padded with "X" to 126
// characters, trimmed, without line breaks, at (line, 5).
void ImpressaoGuia::Fatia() {
  const std::size_t n = rtl::Utf8Length(observacao_);
  if (n < kLarguraFatia) observacao_ += ReplicaCaracter(U'X', kLarguraFatia - static_cast<int>(n));
  const std::string fatia = rtl::Utf8Substr(observacao_, 0, kLarguraFatia);
  pagina_.Texto(linha_, 5, pagina_.Form().RemoveQuebraLinha(rtl::Trim(fatia)));
  observacao_.erase(0, fatia.size());
  ++linha_;
}

void ImpressaoGuia::ObservacaoFatias() {
  const bool vazio = pagina_.MemoAparado().empty();
  if (vazio && Deslocamento() > 0 && Deslocamento() < g_.linhas_pagina) {
    pagina_.Texto(linha_, g_.coluna_estrelas, ReplicaCaracter(U'*', 74), 16);
    ++linha_;
  }
  if (!vazio) {
    while (Deslocamento() < g_.linhas_pagina) Fatia();
  }
}

// The line of 74 "*" of the PitocorNorte and Veldrin guides, on a page
// that is not full or on a new page after a full one.
void ImpressaoGuia::LinhaEstrelas() {
  if (Memo().Lines().Count() < 1 && Deslocamento() >= g_.linhas_pagina) return;
  if (Deslocamento() == g_.linhas_pagina) Quebra();
  if (linha_ != g_.primeira_linha) {
    pagina_.Texto(linha_, g_.coluna_estrelas, ReplicaCaracter(U'*', 74), 16);
    ++linha_;
  }
}

void ImpressaoGuia::ObservacaoLinhasMemo() {
  LinhaEstrelas();
  Memo().SetText(rtl::Trim(Memo().Text()) + ReplicaTexto(" X", 584));
  while (Memo().Lines().Count() > 8) Memo().Lines().Delete(8);
  for (int k = 0; k < Memo().Lines().Count(); ++k) {
    if (Deslocamento() == g_.linhas_pagina) Quebra();
    if (k == 0 || linha_ == g_.primeira_linha) pagina_.Texto(linha_, 9, "OBS:", 16);
    pagina_.Texto(linha_, 9, " " + JustificaTexto(Memo().Lines()[k], 74), 16);
    ++linha_;
  }
}

// The Veldrin guide's observation. The page breaks once the line reaches
// 24 (the guide footer starts on 27), also when the observation starts
// below it.
void ImpressaoGuia::ObservacaoFatiasDoMemo() {
  LinhaEstrelas();
  if (!Memo().Text().empty()) {
    Memo().SetText(rtl::Trim(Memo().Text()) + ReplicaTexto(" X", 2016));
    while (Memo().Lines().Count() > 10) Memo().Lines().Delete(10);
  }
  std::size_t p = 0;
  for (int k = 0; k < Memo().Lines().Count(); ++k) {
    if (linha_ >= 24) Quebra();
    if (k == 0 || linha_ == g_.primeira_linha) pagina_.Texto(linha_, 5, "OBS:");
    if (p < 5 * kLarguraFatia) {
      const std::string fatia = rtl::Trim(rtl::Utf8Substr(Memo().Text(), p, kLarguraFatia));
      pagina_.Texto(linha_, 9, pagina_.Form().RemoveQuebraLinha(fatia), 16);
      p += kLarguraFatia;
    }
    ++linha_;
  }
}

void ImpressaoGuia::Executa() {
  TF_CertificadoInspecao& f = pagina_.Form();
  if (g_.observacao == ObservacaoGuia::Fatias) {
    observacao_inicial_ = ReplicaTexto("*", kLarguraFatia) + "Obs:" + pagina_.MemoAparado();
    observacao_ = observacao_inicial_;
    const int n = static_cast<int>(rtl::Utf8Length(observacao_));
    reservadas_ = pagina_.MemoAparado().empty() ? 0 : (n + kLarguraFatia - 1) / kLarguraFatia;
  }
  switch (g_.fonte) {
    case Fonte::ConsultaGuia:
      AbreConsultaGuiaPitocor(f.Q_Relatorio);
      break;
    case Fonte::DoHost:
      break;
    case Fonte::Veldrin:
      RefazSelecao(f);
      TrocaConsulta(Relatorio(), LinhasConsultaP(ConsultaP::Veldrin));
      break;
  }
  Relatorio().First();
  pagina_.Cabecalho(g_.cabecalho);
  const double emissao = f.edit_data_emissao->Date();
  pagina_.data = g_.data_emissao && emissao > 0 ? rtl::TDateTime(emissao) : rtl::Date();
  double nota = g_.por_nota ? Relatorio().FieldByName("NOTAS").AsFloat() : 0;
  linha_ = g_.primeira_linha;
  Variante no_laco;
  if (g_.coluna_origem_no_laco != 0) {
    no_laco.item_movido = Item::OrigemSeHouver;
    no_laco.coluna = g_.coluna_origem_no_laco;
  }
  while (!Relatorio().Eof()) {
    if (g_.por_nota && Relatorio().FieldByName("NOTAS").AsFloat() != nota) {
      pagina_.ImprimeRodape(kRodapeCertificado, {.notas = rtl::FloatToStr(nota)});
      pagina_.NovaPagina();
      linha_ = g_.primeira_linha;
      nota = Relatorio().FieldByName("NOTAS").AsFloat();
    }
    if (Deslocamento() == g_.linhas_pagina) Quebra(no_laco);
    pagina_.ItemLinha(linha_, g_.item);
    ++linha_;
    if (reservadas_ > 0 && Deslocamento() == g_.linhas_pagina - reservadas_) {
      while (!observacao_.empty()) Fatia();
      observacao_ = observacao_inicial_;
    }
    Relatorio().Next();
    f.VerificaDiversos();
  }
  switch (g_.observacao) {
    case ObservacaoGuia::Fatias:
      ObservacaoFatias();
      break;
    case ObservacaoGuia::LinhasMemo:
      ObservacaoLinhasMemo();
      break;
    case ObservacaoGuia::FatiasDoMemo:
      ObservacaoFatiasDoMemo();
      break;
  }
  pagina_.ImprimeRodape(g_.rodape);
}

}  // namespace
}  // namespace editions

void ImprimeGuiaTransitoPitocor(TF_CertificadoInspecao*& Form) {
  editions::ImpressaoGuia(Form, editions::kPitocor).Executa();
}

void ImprimeGuiaTransitoPitocorNorte(TF_CertificadoInspecao*& Form) {
  editions::ImpressaoGuia(Form, editions::kPitocorNorte).Executa();
}

void ImprimeGuiaTransitoVeldrin(TF_CertificadoInspecao*& Form) {
  editions::ImpressaoGuia(Form, editions::kVeldrin).Executa();
}
