// The certificate form's footer blocks of the compact editions: the Silvek
// and Orimbu guides' own blocks (one procedure over two position tables),
// the alternative guide block and the Parul guide block (one procedure over
// two tables), and the Orimbu certificate block. They print on RDprint1
// with DeslocamentoColuna added to every column when a text is placed, read
// Q_Relatorio's current row without moving it, and read the billing method
// at each point that depends on it.
#include <string>

#include "Rotinas.h"
#include "U_CertificadoInspecao.h"
#include "U_NAVIR.h"
#include "rtl/datetime.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "rtl/utf8.h"

namespace {

using Form = TF_CertificadoInspecao;

struct Pos {
  int linha;
  int coluna;
};

// A date group: city, day and month on `linha`, the year on `linha_ano`.
struct GrupoData {
  int linha, cidade, dia, mes, linha_ano, ano;
};

void Texto(Form& f, Pos p, const std::string& texto, std::uint16_t fonte = 64) {
  f.RDprint1->EscreveTextoFonte(p.linha, p.coluna + f.DeslocamentoColuna, texto, fonte);
}

std::string Coluna(Form& f, const char* nome) {
  return f.Q_Relatorio->FieldByName(nome).AsString();
}

bool MetodoC() {
  const rtl::Variant metodo = ValorConfiguracao("calculo_faturamento");
  return !metodo.IsNull() && metodo.AsString() == "METODO_C";
}

std::string Sobrepoe(vcl::TEdit* edit, const std::string& coluna) {
  return edit->Text().empty() ? coluna : edit->Text();
}
std::string Desdobra(Form& f, vcl::TEdit* edit, const char* coluna) {
  return f.CheckBox2->Checked() ? edit->Text() : Coluna(f, coluna);
}
std::string Consignatario(Form& f) {
  if (!f.edit_consignatario->Text().empty()) return f.edit_consignatario->Text();
  return f.Diversos ? "DIVERSOS" : f.PrimeiroConsignatario;
}
std::string Destino(Form& f) {
  if (!f.edit_destino->Text().empty()) return f.edit_destino->Text();
  return f.Diversos ? "DIVERSOS" : Coluna(f, "DESTINO");
}
std::string Peso(Form& f) { return AlinhaDireita(rtl::FormatFloat(",0.000", f.PesoRodape), 15); }
std::string Quantidade(Form& f, int largura) {
  return AlinhaDireita(rtl::FormatFloat(",0.00", f.QuantidadeRodape), largura);
}
std::string Graus(Form& f) { return f.edGrau1->Text() + " " + f.edGrau2->Text(); }
std::string Vias(Form& f) { return rtl::FormatFloat("00", f.edVias->Value()); }
void HoraLacre(Form& f, Pos p) {
  if (f.VexlorDateTimeEdit3->Time() != 0) {
    Texto(f, p, rtl::TimeToStr(rtl::TDateTime(f.VexlorDateTimeEdit3->Time())));
  }
}
std::string Mes(rtl::TDateTime data) {
  TPartesDataHora partes;
  DecompoeDataHora(partes, data);
  return NomeMes(static_cast<std::uint8_t>(partes.Mes));
}

// City (none when empty), day, month and year of `data` in font set 16;
// the year formatted `ano` ("YYYY"), or as its last two digits when `ano`
// is null.
void Data(Form& f, const GrupoData& g, const std::string& cidade, rtl::TDateTime data,
          const char* ano = "YYYY") {
  if (!cidade.empty()) Texto(f, {g.linha, g.cidade}, cidade, 16);
  Texto(f, {g.linha, g.dia}, rtl::FormatDateTime("DD", data), 16);
  Texto(f, {g.linha, g.mes}, Mes(data), 16);
  const std::string year =
      ano ? rtl::FormatDateTime(ano, data)
          : rtl::FormatFloat("00", rtl::StrToInt(rtl::FormatDateTime("YYYY", data)) % 100);
  Texto(f, {g.linha_ano, g.ano}, year, 16);
}

// The inspection-service list: Q_SIF reopened; when it has rows, each
// row's `prefixo` + SIF at `p`, the shift moved 5 further after each and
// put back at the end, also when a database error ends the walk.
void ListaSIF(Form& f, Pos p, const char* prefixo) {
  db::TQuery& q = *f.Q_SIF;
  q.Close();
  q.Open();
  if (q.IsEmpty()) return;
  struct Restaura {
    int& campo;
    int valor;
    ~Restaura() { campo = valor; }
  } restaura{f.DeslocamentoColuna, f.DeslocamentoColuna};
  for (q.First(); !q.Eof(); q.Next()) {
    Texto(f, p, prefixo + q.FieldByName("SIF").AsString());
    f.DeslocamentoColuna += 5;
  }
}

// Two trimmed slices of 82 characters of the row's OBSERVACAO_CERTIFICADO,
// line breaks made blanks, on `linha` and the line after it.
void Observacao(Form& f, int linha, int coluna) {
  std::string texto = Coluna(f, "OBSERVACAO_CERTIFICADO");
  for (int i = 0; i < 2; ++i) {
    if (rtl::Trim(texto).empty()) return;
    const std::string fatia = rtl::Utf8Substr(texto, 0, 82);
    Texto(f, {linha + i, coluna}, f.RemoveQuebraLinha(rtl::Trim(fatia)));
    texto.erase(0, fatia.size());
  }
}

// The first line of the guide blocks: notes (edit_notas over NOTAS),
// series, the totals (the quantity in 9) and the grades.
struct Topo {
  Pos notas, serie, peso, quantidade, graus;
};
void ImprimeTopo(Form& f, const Topo& t) {
  Texto(f, t.notas, Sobrepoe(f.edit_notas, Coluna(f, "NOTAS")));
  Texto(f, t.serie, f.edSerie->Text());
  Texto(f, t.peso, Peso(f));
  Texto(f, t.quantidade, Quantidade(f, 9));
  Texto(f, t.graus, Graus(f));
}

// The positions of the Silvek and Orimbu guide blocks.
struct RodapeGuia {
  Topo topo;
  Pos ponto, remetente, marca, consignatario, origem;
  Pos lista_c, rotulo_sif, lista, embarcador, meio, destino, lacre, hora, vias_c, vias;
  int linha_observacao;
  GrupoData data_c, data;
};

constexpr RodapeGuia kSilvek{
    .topo = {{23, 25}, {23, 55}, {23, 71}, {23, 92}, {23, 107}},
    .ponto = {24, 31},
    .remetente = {24, 95},
    .marca = {25, 28},
    .consignatario = {25, 98},
    .origem = {26, 39},
    .lista_c = {26, 52},
    .rotulo_sif = {26, 45},
    .lista = {26, 50},
    .embarcador = {26, 97},
    .meio = {27, 30},
    .destino = {27, 92},
    .lacre = {28, 96},
    .hora = {28, 40},
    .vias_c = {29, 80},
    .vias = {29, 75},
    .linha_observacao = 30,
    .data_c = {32, 25, 77, 95, 32, 126},
    .data = {33, 45, 86, 96, 34, 125},
};
constexpr RodapeGuia kOrimbu{
    .topo = {{23, 25}, {23, 49}, {23, 71}, {23, 92}, {23, 107}},
    .ponto = {26, 31},
    .remetente = {26, 95},
    .marca = {27, 28},
    .consignatario = {27, 98},
    .origem = {28, 39},
    .lista_c = {28, 52},
    .rotulo_sif = {28, 52},
    .lista = {28, 58},
    .embarcador = {28, 97},
    .meio = {29, 30},
    .destino = {29, 92},
    .lacre = {30, 96},
    .hora = {31, 40},
    .vias_c = {31, 80},
    .vias = {32, 75},
    .linha_observacao = 32,
    .data_c = {34, 45, 90, 100, 34, 130},
    .data = {33, 45, 86, 96, 34, 125},
};

void RodapeGuiaPropria(Form& f, const RodapeGuia& r) {
  if (MetodoC()) {
    f.QuantidadeRodape = f.QuantidadeTotal;
    f.PesoRodape = f.PesoTotal;
  }
  ImprimeTopo(f, r.topo);
  Texto(f, r.ponto, Desdobra(f, f.edtPontoEmbarque, "PONTO_EMBARQUE"));
  Texto(f, r.remetente, Desdobra(f, f.edtRemetente, "REMETENTE"));
  Texto(f, r.marca, Desdobra(f, f.edtMarca, "MARCA"));
  Texto(f, r.consignatario, Consignatario(f));
  if (f.CheckBox2->Checked()) {
    Texto(f, r.origem, f.edtEstabelecimentoOrigem->Text());
  } else if (MetodoC()) {
    const std::string origem = Coluna(f, "ESTABELECIMENTO_ORIGEM");
    Texto(f, r.origem,
          !origem.empty() ? origem : Coluna(f, "MARCA") + " - S.I.F " + Coluna(f, "SIF"));
  }
  if (MetodoC()) {
    ListaSIF(f, r.lista_c, ",");
  } else {
    Texto(f, r.rotulo_sif, "S.I.F.");
    ListaSIF(f, r.lista, " ");
  }
  Texto(f, r.embarcador, Desdobra(f, f.edtEmbarcador, "EMBARCADOR"));
  Texto(f, r.meio, Coluna(f, "MEIO_TRANSPORTE"));
  Texto(f, r.destino, Destino(f));
  Texto(f, r.lacre, Coluna(f, "NUMERO_LACRE"));
  HoraLacre(f, r.hora);
  Texto(f, MetodoC() ? r.vias_c : r.vias, Vias(f));
  if (MetodoC()) Observacao(f, r.linha_observacao, 15);
  Data(f, MetodoC() ? r.data_c : r.data, AlinhaDireita(Coluna(f, "CIDADE"), 24), rtl::Date());
}

// The positions of the alternative guide block and the Parul guide block.
struct RodapeSimples {
  Topo topo;
  Pos ponto, remetente, marca, consignatario, origem;
  Pos embarcador, meio, destino, hora_relatorio, hora, lacre, vias;
  GrupoData data;
  const char* marca_fixa;  // null: CheckBox2's edtMarca, else MARCA
  const char* firma;       // before " - S.I.F " in the origin
};

constexpr RodapeSimples kAlternativo{
    .topo = {{22, 25}, {22, 49}, {22, 71}, {22, 92}, {22, 107}},
    .ponto = {25, 31},
    .remetente = {25, 95},
    .marca = {26, 31},
    .consignatario = {26, 95},
    .origem = {28, 31},
    .embarcador = {28, 95},
    .meio = {29, 30},
    .destino = {29, 95},
    .hora_relatorio = {30, 40},
    .hora = {31, 40},
    .lacre = {31, 96},
    .vias = {33, 71},
    .data = {36, 48, 92, 104, 36, 134},
    .marca_fixa = "ORIMBU",
    .firma = "ORIMBU",
};
constexpr RodapeSimples kParul{
    .topo = {{27, 26}, {27, 53}, {27, 80}, {27, 101}, {27, 116}},
    .ponto = {29, 40},
    .remetente = {29, 104},
    .marca = {30, 40},
    .consignatario = {30, 104},
    .origem = {31, 40},
    .embarcador = {31, 104},
    .meio = {32, 39},
    .destino = {32, 104},
    .hora_relatorio = {33, 49},
    .hora = {33, 49},
    .lacre = {33, 105},
    .vias = {34, 89},
    .data = {40, 49, 99, 113, 40, 143},
    .marca_fixa = nullptr,
    .firma = "",
};

void RodapeSimplesImprime(Form& f, const RodapeSimples& r) {
  ImprimeTopo(f, r.topo);
  Texto(f, r.ponto, Coluna(f, "PONTO_EMBARQUE"));
  Texto(f, r.remetente, Coluna(f, "REMETENTE"));
  Texto(f, r.marca, r.marca_fixa ? r.marca_fixa : Desdobra(f, f.edtMarca, "MARCA"));
  Texto(f, r.consignatario, Consignatario(f));
  const std::string origem = Coluna(f, "ESTABELECIMENTO_ORIGEM");
  Texto(f, r.origem,
        !origem.empty() ? origem : std::string(r.firma) + " - S.I.F " + Coluna(f, "SIF"));
  Texto(f, r.embarcador, Coluna(f, "EMBARCADOR"));
  Texto(f, r.meio, Coluna(f, "MEIO_TRANSPORTE"));
  Texto(f, r.destino, Destino(f));
  Texto(f, r.hora_relatorio, Coluna(f, "HORA_LACRE"));
  HoraLacre(f, r.hora);
  Texto(f, r.lacre, Coluna(f, "NUMERO_LACRE") + " / S.I.F " + Coluna(f, "SIF"));
  Texto(f, r.vias, Vias(f));
  Data(f, r.data, AlinhaDireita(Coluna(f, "CIDADE"), 24), rtl::Date(), nullptr);
}

}  // namespace

void TF_CertificadoInspecao::ImprimeRodapeGuiaSilvek() { RodapeGuiaPropria(*this, kSilvek); }

void TF_CertificadoInspecao::ImprimeRodapeGuiaOrimbu() { RodapeGuiaPropria(*this, kOrimbu); }

void TF_CertificadoInspecao::ImprimeRodapeGuiaAlternativo() {
  RodapeSimplesImprime(*this, kAlternativo);
}

void TF_CertificadoInspecao::ImprimeRodapeGuiaParul() { RodapeSimplesImprime(*this, kParul); }

void TF_CertificadoInspecao::ImprimeRodapeCertificadoOrimbu() {
  Form& f = *this;
  const bool dados =
      Q_Verifica_Imprime_Dados->FieldByName("IMPRIME_DADOS_CERTIFICADO").AsFloat() == 1;
  // Group 1: totals, notes, series, grades, general observation, and under
  // "METODO_C" the boarding point and sender.
  const bool c1 = MetodoC();
  if (c1) {
    QuantidadeRodape = QuantidadeTotal;
    PesoRodape = PesoTotal;
    Texto(f, {22, 80}, "Totais");
  }
  Texto(f, c1 ? Pos{22, 88} : Pos{23, 77}, Peso(f));
  Texto(f, c1 ? Pos{22, 107} : Pos{23, 97}, Quantidade(f, c1 ? 12 : 10));
  Texto(f, c1 ? Pos{23, 25} : Pos{23, 30}, Sobrepoe(edit_notas, Coluna(f, "NOTAS")));
  Texto(f, c1 ? Pos{23, 75} : Pos{23, 60}, edSerie->Text());
  Texto(f, c1 ? Pos{23, 129} : Pos{23, 113}, Graus(f));
  Texto(f, c1 ? Pos{24, 5} : Pos{25, 15}, edObsGeral->Text(), 8);
  if (c1) {
    Texto(f, {25, 28}, Desdobra(f, edtPontoEmbarque, "PONTO_EMBARQUE"));
    Texto(f, {25, 92},
          CheckBox2->Checked() ? edtRemetente->Text()
                               : Sobrepoe(edit_remetente, Coluna(f, "REMETENTE")));
  }
  // Group 2: the company's city and name with the data flag.
  const bool c2 = MetodoC();
  if (dados) {
    Texto(f, {26, 37}, Q_Empresa->FieldByName("CIDADE").AsString());
    if (!c2) Texto(f, {26, 103}, Q_Empresa->FieldByName("NOME_EMPRESA").AsString());
  }
  // Group 3: mark, consignee, and under "METODO_C" origin and shipper.
  const bool c3 = MetodoC();
  const std::string marca =
      CheckBox2->Checked() ? edtMarca->Text() : (c3 ? "ORIMBU" : Coluna(f, "MARCA"));
  Texto(f, c3 ? Pos{26, 27} : Pos{27, 33}, marca);
  Texto(f, c3 ? Pos{26, 96} : Pos{27, 103}, Consignatario(f));
  if (c3) {
    Texto(f, {27, 36}, Desdobra(f, edtEstabelecimentoOrigem, "ESTABELECIMENTO_ORIGEM"));
    Texto(f, {27, 93}, Desdobra(f, edtEmbarcador, "EMBARCADOR"));
  }
  // Group 4: the SIF and the company's name with the data flag.
  const bool c4 = MetodoC();
  if (dados) {
    Texto(f, {28, 47}, "S.I.F. " + Coluna(f, "SIF"));
    if (!c4) Texto(f, {28, 103}, Q_Empresa->FieldByName("NOME_EMPRESA").AsString());
  }
  // Group 5: the inspection-service list.
  if (MetodoC()) {
    Texto(f, {27, 52}, "S.I.F.");
    ListaSIF(f, {27, 58}, " ");
  } else {
    ListaSIF(f, {28, 52}, " ");
  }
  // Group 6: the transport.
  if (MetodoC()) {
    Texto(f, {28, 27}, Coluna(f, "MEIO_TRANSPORTE"));
  } else if (dados) {
    Texto(f, {29, 39}, "Rodoviário - " + Coluna(f, "MEIO_TRANSPORTE"));
  } else {
    Texto(f, {29, 35}, Coluna(f, "MEIO_TRANSPORTE"));
  }
  // Groups 7 to 9: destination, observation, seal time, seal number, copies.
  const bool c7 = MetodoC();
  Texto(f, c7 ? Pos{28, 88} : Pos{29, 96}, Destino(f));
  if (MetodoC()) Observacao(f, 29, 74);
  const bool c9 = MetodoC();
  HoraLacre(f, c9 ? Pos{29, 39} : Pos{30, 47});
  Texto(f, c9 ? Pos{30, 20} : Pos{30, 100}, Coluna(f, "NUMERO_LACRE"));
  if (edVias->Value() > 0) Texto(f, c9 ? Pos{31, 93} : Pos{31, 87}, Vias(f));
  // Group 10: the date group of the issue date.
  const rtl::TDateTime emissao =
      edit_data_emissao->Date() > 0
          ? rtl::TDateTime(edit_data_emissao->Date())
          : rtl::TDateTime(Q_Relatorio->FieldByName("DATA_EMISSAO").AsDateTime());
  const bool c10 = MetodoC();
  // With the data flag the city stands on line 26 and not in the date group.
  const std::string cidade = dados ? "" : Q_Empresa->FieldByName("CIDADE").AsString();
  if (c10) {
    Data(f, dados ? GrupoData{34, 0, 84, 96, 34, 125} : GrupoData{33, 71, 109, 121, 33, 150},
         cidade, emissao);
  } else {
    Data(f, GrupoData{34, 55, 94, 106, 34, 135}, cidade, emissao);
  }
}
