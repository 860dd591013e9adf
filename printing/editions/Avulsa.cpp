// The stand-alone Veldrin certificate and guide: one procedure over the
// description of each edition (item area, observation block, page break and
// footer table). The procedure moves Q_Certificado_Avulsa from its first row
// to its end, prints the rows R to a page with a footer at every break, a
// line of asterisks after the last row, the observation in slices of 126
// characters filled with "X" to the block's end, and the final footer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ImpressaoAvulsa.h"
#include "Rotinas.h"
#include "U_CertificadoInspecao.h"
#include "rtl/datetime.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "rtl/utf8.h"

namespace {

using Form = TF_CertificadoInspecaoAvulsa;

// The page totals of weight and volume.
struct Totais {
  double peso = 0;
  double volume = 0;
};

// One text of a footer: its place, its value on the form with the page's
// totals, its font-set word.
struct CampoRodape {
  int linha;
  int coluna;
  std::function<std::string(const Form&, const Totais&)> valor;
  std::uint16_t fonte = 64;
};

// The constants of one edition.
struct EdicaoAvulsa {
  int primeira_linha;     // F
  int linhas_itens;       // R
  int linhas_observacao;  // B
  int coluna_descricao;   // D
  int coluna_peso;        // P
  int coluna_volume;      // V
  int coluna_natureza;    // N
  int largura_volume;
  int asteriscos;
  const char* prefixo_observacao;
  bool continua;  // "CONTINUA..." at the last item row's line before a new page
  std::vector<CampoRodape> rodape;
};

constexpr int kLarguraFatia = 126;

// The values of the footers.
auto Texto(vcl::TEdit* Form::*edit) {
  return [edit](const Form& f, const Totais&) { return (f.*edit)->Text(); };
}
auto Graus() {
  return [](const Form& f, const Totais&) { return f.Edit10->Text() + " " + f.Edit11->Text(); };
}
auto Lacre() {
  return [](const Form& f, const Totais&) { return f.Edit6->Text() + " / " + f.Edit14->Text(); };
}
auto Peso() {
  return [](const Form&, const Totais& t) {
    return AlinhaDireita(rtl::FormatFloat(",0.000", t.peso), 15);
  };
}
auto Volume(int largura) {
  return [largura](const Form&, const Totais& t) {
    return AlinhaDireita(rtl::FormatFloat(",0.00", t.volume), largura);
  };
}
auto Fixo(const char* texto) {
  return [texto](const Form&, const Totais&) { return std::string(texto); };
}
auto Cidade() {
  return [](const Form& f, const Totais&) {
    return f.Q_Empresa->FieldByName("DESCRICAO_CIDADE").AsString();
  };
}
// Today, read when the text is written.
auto Hoje(const char* formato) {
  return
      [formato](const Form&, const Totais&) { return rtl::FormatDateTime(formato, rtl::Date()); };
}
auto MesHoje() {
  return [](const Form&, const Totais&) {
    TPartesDataHora partes;
    DecompoeDataHora(partes, rtl::Date());
    return NomeMes(static_cast<std::uint8_t>(partes.Mes));
  };
}

const EdicaoAvulsa& Guia() {
  static const EdicaoAvulsa edicao{12,
                                   15,
                                   14,
                                   5,
                                   76,
                                   96,
                                   115,
                                   9,
                                   74,
                                   "OBS:",
                                   false,
                                   {
                                       {27, 18, Texto(&Form::Edit9)},
                                       {27, 58, Texto(&Form::Edit8)},
                                       {27, 76, Peso()},
                                       {27, 96, Volume(9)},
                                       {27, 122, Graus()},
                                       {29, 28, Texto(&Form::Edit12)},
                                       {29, 84, Texto(&Form::Edit13)},
                                       {31, 28, Fixo("CARIMBO OFICIAL")},
                                       {31, 84, Texto(&Form::Edit2)},
                                       {32, 35, Texto(&Form::Edit14)},
                                       {32, 86, Texto(&Form::Edit15)},
                                       {34, 33, Texto(&Form::Edit3)},
                                       {34, 84, Texto(&Form::Edit4)},
                                       {35, 35, Texto(&Form::Edit5)},
                                       {35, 84, Lacre()},
                                       {37, 74, Texto(&Form::Edit7)},
                                       {39, 72, Cidade()},
                                       {39, 98, Hoje("DD"), 16},
                                       {39, 110, MesHoje(), 16},
                                       {39, 128, Hoje("YYYY"), 16},
                                   }};
  return edicao;
}

const EdicaoAvulsa& Certificado() {
  static const EdicaoAvulsa edicao{11,
                                   12,
                                   12,
                                   9,
                                   76,
                                   97,
                                   110,
                                   10,
                                   73,
                                   "",
                                   true,
                                   {
                                       {24, 22, Texto(&Form::Edit9)},
                                       {24, 52, Texto(&Form::Edit8)},
                                       {24, 76, Peso()},
                                       {24, 97, Volume(10)},
                                       {24, 116, Graus()},
                                       {26, 86, Texto(&Form::Edit13)},
                                       {27, 86, Texto(&Form::Edit2)},
                                       {28, 36, Texto(&Form::Edit14)},
                                       {28, 86, Texto(&Form::Edit15)},
                                       {29, 29, Texto(&Form::Edit3)},
                                       {29, 86, Texto(&Form::Edit4)},
                                       {30, 30, Texto(&Form::Edit5)},
                                       {30, 86, Lacre()},
                                       {31, 61, Texto(&Form::Edit7)},
                                       {34, 76, Hoje("DD"), 16},
                                       {34, 86, MesHoje(), 16},
                                       {34, 126, Hoje("YY"), 16},
                                   }};
  return edicao;
}

// The working state of one print.
class ImpressaoAvulsa {
 public:
  ImpressaoAvulsa(Form& form, const EdicaoAvulsa& edicao) : form_(form), e_(edicao) {}

  void Executa() {
    db::TQuery& q = *form_.Q_Certificado_Avulsa;
    const int F = e_.primeira_linha;
    q.First();
    linha_ = F;
    totais_ = {};
    while (!q.Eof()) {
      if (linha_ - F == e_.linhas_itens) QuebraPagina();
      ImprimeItem(q);
      ultima_linha_item_ = linha_;
      q.Next();
      ++linha_;
    }
    if (form_.Memo1->Lines().Count() >= 1 || linha_ - F < e_.linhas_itens) {
      if (linha_ - F == e_.linhas_itens) QuebraPagina();
      if (linha_ != F) {
        Escreve(linha_, e_.coluna_descricao, ReplicaCaracter(U'*', e_.asteriscos), 16);
        ++linha_;
      }
    }
    std::string t = rtl::Trim(form_.Memo1->Text());
    if (!t.empty()) t = e_.prefixo_observacao + t;
    // The item rows and the asterisks may leave no row of the block; a
    // typed observation then goes to the next page instead of being lost.
    if (!t.empty() && linha_ - F >= e_.linhas_observacao) QuebraPagina();
    if (linha_ - F < e_.linhas_observacao) {
      while (!t.empty() || linha_ - F < e_.linhas_observacao) {
        if (linha_ - F == e_.linhas_observacao) QuebraPagina();
        const std::size_t n = rtl::Utf8Length(t);
        if (n < kLarguraFatia) t += std::string(kLarguraFatia - n, 'X');
        const std::string fatia = rtl::Utf8Substr(t, 0, kLarguraFatia);
        Escreve(linha_, e_.coluna_descricao, form_.RemoveQuebraLinha(rtl::Trim(fatia)), 64);
        t = rtl::Utf8Substr(t, kLarguraFatia, std::string::npos);
        ++linha_;
      }
    }
    Rodape();
  }

 private:
  void Escreve(int linha, int coluna, const std::string& texto, std::uint16_t fonte) {
    form_.RDprint1->EscreveTextoFonte(linha, coluna, texto, fonte);
  }

  void ImprimeItem(db::TQuery& q) {
    const double peso = q.FieldByName("PESO").AsFloat();
    const double volume = q.FieldByName("VOLUME").AsFloat();
    Escreve(linha_, e_.coluna_descricao, q.FieldByName("DESCRICAO").AsString(), 64);
    Escreve(linha_, e_.coluna_peso, AlinhaDireita(rtl::FormatFloat(",0.000", peso), 15), 64);
    Escreve(linha_, e_.coluna_volume,
            AlinhaDireita(rtl::FormatFloat(",0.00", volume), e_.largura_volume), 64);
    Escreve(linha_, e_.coluna_natureza, q.FieldByName("NATUREZA").AsString(), 64);
    totais_.peso += peso;
    totais_.volume += volume;
  }

  void Rodape() {
    for (const CampoRodape& c : e_.rodape) {
      Escreve(c.linha, c.coluna, c.valor(form_, totais_), c.fonte);
    }
  }

  // Footer, "CONTINUA..." where the edition writes it (never before an item
  // row was printed: there is no line for it yet), new page.
  void QuebraPagina() {
    Rodape();
    if (e_.continua && ultima_linha_item_ > 0) {
      Escreve(ultima_linha_item_, 124, "CONTINUA...", 64);
    }
    form_.RDprint1->IniciaPagina();
    linha_ = e_.primeira_linha;
    totais_ = {};
  }

  Form& form_;
  const EdicaoAvulsa& e_;
  int linha_ = 0;
  int ultima_linha_item_ = 0;
  Totais totais_;
};

}  // namespace

void ImprimeCertificadoSanitarioAvulsoVeldrin(TF_CertificadoInspecaoAvulsa*& Form) {
  ImpressaoAvulsa(*Form, Certificado()).Executa();
}

void ImprimeGuiaTransitoAvulsoVeldrin(TF_CertificadoInspecaoAvulsa*& Form) {
  ImpressaoAvulsa(*Form, Guia()).Executa();
}
