// The P-family sanitary certificates: one procedure over the certificate
// page of PaginaP, run on one description per edition. The Pitocor
// certificate prints the host's report query as one certificate; the
// PitocorNorte and Veldrin certificates read the items per invoice note and
// close each note's certificate with its footer. The observation is either
// up to three slices of the memo after the rows (Pitocor, PitocorNorte) or
// blocks of the observation text inside the item area (Veldrin).
#include <optional>

#include "FamiliaP.h"
#include "Observacao.h"
#include "PaginaP.h"
#include "Rotinas.h"
#include "U_NAVIR.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "rtl/utf8.h"

namespace editions {
namespace {

using namespace familia_p;

enum class DataCertificado { Hoje, EmissaoOuServidor };
enum class Observacao { FatiasDoMemo, BlocosNaArea };

struct Certificado {
  std::optional<ConsultaP> consulta =
      std::nullopt;            // none: the host's statement, one certificate per print
  bool refaz_selecao = false;  // key 0 from DBGrid2 before the statement
  RegrasCabecalho cabecalho = {};
  bool desdobramento = false;          // CheckBox2's edits for sender and shipper
  bool remetente_da_linha = false;     // the sender is REMETENTE of the current row
  bool embarcador_da_empresa = false;  // the shipper is Q_Empresa's NOME_EMPRESA
  int coluna_quantidade = 97;
  DataCertificado data = DataCertificado::Hoje;
  Observacao observacao = Observacao::FatiasDoMemo;
  bool empresa_no_fecho = false;  // NOME_EMPRESA at (28, 30) on the closing page break
};

const Certificado kPitocor{
    .cabecalho = {.cordavina = true},
    .desdobramento = true,
};

const Certificado kPitocorNorte{
    .consulta = ConsultaP::Veldrin,
    .refaz_selecao = true,
    .remetente_da_linha = true,
    .embarcador_da_empresa = true,
    .coluna_quantidade = 96,
    .empresa_no_fecho = true,
};

const Certificado kVeldrin{
    .consulta = ConsultaP::VeldrinObservacao,
    .cabecalho = {.cordavina = true, .edits = true, .edit_consignatario = true},
    .data = DataCertificado::EmissaoOuServidor,
    .observacao = Observacao::BlocosNaArea,
};

constexpr int kPrimeiraLinha = 11;
constexpr int kLinhasPagina = 12;
constexpr int kLarguraFatia = 126;
constexpr int kColunaTexto = 9;
constexpr ColunasItem kItem{9, 76, 97, 10, 110};

class ImpressaoCertificado {
 public:
  ImpressaoCertificado(TF_CertificadoInspecao*& form, const Certificado& c)
      : c_(c), pagina_(form, {.desdobramento = c.desdobramento}) {}

  void Executa();

 private:
  db::TQuery& Relatorio() { return pagina_.Relatorio(); }
  bool Cheia() const { return linha_ - kPrimeiraLinha == kLinhasPagina; }
  void Rodape(std::optional<std::string> notas = std::nullopt);
  void Quebra(bool empresa = false);
  void FechaNota();
  void FechoFatias();
  // The Veldrin text: 126 "*", "Obs:" and the trimmed memo and observation.
  std::string ObservacaoAparada() {
    return rtl::Trim(pagina_.Form().Memo1->Text() + " " + pagina_.Coluna("OBSERVACAO_CERTIFICADO"));
  }
  std::string TextoObservacao() {
    return ReplicaTexto("*", kLarguraFatia) + "Obs:" + ObservacaoAparada();
  }
  void BlocoObservacao();

  const Certificado& c_;
  PaginaP pagina_;
  int linha_ = kPrimeiraLinha;
  int continuacao_ = kPrimeiraLinha;
  double nota_ = 0;
  int itens_nota_ = 0;
  std::string observacao_;
  int reservadas_ = 0;
};

void ImpressaoCertificado::Rodape(std::optional<std::string> notas) {
  if (c_.remetente_da_linha) pagina_.remetente = pagina_.Coluna("REMETENTE");
  Variante variante{.notas = std::move(notas)};
  if (c_.coluna_quantidade != kItem.quantidade) {
    variante.item_movido = Item::Quantidade;
    variante.coluna = c_.coluna_quantidade;
  }
  pagina_.ImprimeRodape(kRodapeCertificado, variante);
}

void ImpressaoCertificado::Quebra(bool empresa) {
  Rodape();
  if (empresa) {
    pagina_.Texto(28, 30, pagina_.Form().Q_Empresa->FieldByName("NOME_EMPRESA").AsString());
  }
  pagina_.Texto(continuacao_, 124, kContinua);
  pagina_.NovaPagina();
  linha_ = kPrimeiraLinha;
}

// A change of note: the closed note's footer with its number, a new page.
void ImpressaoCertificado::FechaNota() {
  Rodape(rtl::FloatToStr(nota_));
  pagina_.NovaPagina();
  linha_ = kPrimeiraLinha;
  nota_ = Relatorio().FieldByName("NOTAS").AsFloat();
  itens_nota_ = 0;
}

// The observation block of the Veldrin certificate: slices of the text,
// then lines of "X", down to the item area's last line; what does not fit
// there is not printed. The text is then rebuilt from the current row.
void ImpressaoCertificado::BlocoObservacao() {
  const int ultima = kPrimeiraLinha + kLinhasPagina - 1;
  while ((!observacao_.empty() || linha_ - kPrimeiraLinha < kLinhasPagina) && linha_ <= ultima) {
    const std::size_t n = rtl::Utf8Length(observacao_);
    if (n < kLarguraFatia)
      observacao_ += ReplicaCaracter(U'X', kLarguraFatia - static_cast<int>(n));
    const std::string fatia = rtl::Utf8Substr(observacao_, 0, kLarguraFatia);
    pagina_.Texto(linha_, kColunaTexto, pagina_.Form().RemoveQuebraLinha(rtl::Trim(fatia)));
    observacao_.erase(0, fatia.size());
    ++linha_;
  }
  observacao_ = TextoObservacao();
}

// The closing steps of the Pitocor and PitocorNorte certificates: the line
// of 73 "*" and up to three slices of the memo.
void ImpressaoCertificado::FechoFatias() {
  TF_CertificadoInspecao& f = pagina_.Form();
  if (f.Memo1->Lines().Count() >= 1 || linha_ - kPrimeiraLinha < kLinhasPagina) {
    if (Cheia()) Quebra(c_.empresa_no_fecho);
    if (linha_ != kPrimeiraLinha) {
      pagina_.Texto(linha_, kColunaTexto, ReplicaCaracter(U'*', 73), 16);
      ++linha_;
    }
  }
  for (const std::string& fatia : FatiasObservacao(f, f.Memo1->Text(), kLarguraFatia, 3)) {
    if (Cheia()) Quebra();
    pagina_.Texto(linha_, kColunaTexto, fatia);
    ++linha_;
  }
}

void ImpressaoCertificado::Executa() {
  TF_CertificadoInspecao& f = pagina_.Form();
  if (c_.refaz_selecao) RefazSelecao(f);
  if (c_.consulta) TrocaConsulta(Relatorio(), LinhasConsultaP(*c_.consulta));
  Relatorio().First();
  pagina_.Cabecalho(c_.cabecalho);
  if (c_.embarcador_da_empresa) {
    pagina_.embarcador = f.Q_Empresa->FieldByName("NOME_EMPRESA").AsString();
  }
  if (c_.data == DataCertificado::Hoje) {
    pagina_.data = rtl::Date();
  } else {
    const double emissao = f.edit_data_emissao->Date();
    pagina_.data = emissao > 0 ? rtl::TDateTime(emissao) : DataServidor();
  }
  const bool blocos = c_.observacao == Observacao::BlocosNaArea;
  if (blocos) {
    observacao_ = TextoObservacao();
    const int n = static_cast<int>(rtl::Utf8Length(observacao_));
    reservadas_ = ObservacaoAparada().empty() ? 0 : (n + kLarguraFatia - 1) / kLarguraFatia;
  }
  if (c_.consulta) nota_ = Relatorio().FieldByName("NOTAS").AsFloat();
  while (!Relatorio().Eof()) {
    if (c_.consulta && Relatorio().FieldByName("NOTAS").AsFloat() != nota_) FechaNota();
    if (Cheia()) Quebra();
    pagina_.ItemLinha(linha_, kItem);
    if (!blocos) continuacao_ = linha_;
    ++linha_;
    if (blocos) {
      ++itens_nota_;
      if (reservadas_ > 0 &&
          (linha_ - kPrimeiraLinha == kLinhasPagina - reservadas_ ||
           Relatorio().FieldByName("QTDE_ITEM_NOTA").AsInteger() == itens_nota_)) {
        BlocoObservacao();
      }
    }
    Relatorio().Next();
    if (blocos) continuacao_ = linha_;
    f.VerificaDiversos();
  }
  if (!blocos) {
    FechoFatias();
  } else if (ObservacaoAparada().empty() && linha_ - kPrimeiraLinha < kLinhasPagina &&
             linha_ != kPrimeiraLinha) {
    pagina_.Texto(linha_, kColunaTexto, ReplicaCaracter(U'*', kLarguraFatia));
    ++linha_;
  }
  Rodape();
}

}  // namespace
}  // namespace editions

void ImprimeCertificadoSanitarioPitocor(TF_CertificadoInspecao*& Form) {
  editions::ImpressaoCertificado(Form, editions::kPitocor).Executa();
}

void ImprimeCertificadoSanitarioPitocorNorte(TF_CertificadoInspecao*& Form) {
  editions::ImpressaoCertificado(Form, editions::kPitocorNorte).Executa();
}

void ImprimeCertificadoSanitarioVeldrin(TF_CertificadoInspecao*& Form) {
  editions::ImpressaoCertificado(Form, editions::kVeldrin).Executa();
}
