// The ten editions of the dual-layout family: the certificates and guides
// of the Dunmora plant and of its Ibrumel, Parul and Tocavela plants, and
// those of the Riventa, Selvora and Colvado plants. Each is its constants
// and layout tables, run by the family's procedure; editions printed on the
// same stationery share its tables.
#include <array>

#include "DualLayout.h"
#include "ImpressaoDualLayout.h"

namespace dual_layout {
namespace {

using enum Item;

// The city and date rows of a footer at `linha`.
constexpr std::array<LinhaRodape, 4> DataRodape(int linha, int cidade, int dia, int mes, int ano) {
  return {{{linha, cidade, Cidade}, {linha, dia, Dia}, {linha, mes, Mes}, {linha, ano, Ano}}};
}

// A footer block printed alike in both branches of IMPRIME_DADOS_CERTIFICADO.
constexpr BlocoRodape Igual(std::span<const LinhaRodape> linhas, std::span<const LinhaRodape> data,
                            bool hoje_no_padrao = false) {
  return {linhas, data, data, hoje_no_padrao};
}

// --- The Dunmora stationery: the Dunmora certificate, the Parul plant's
// certificate and guide (edible certificate tables) and the Riventa
// certificate.

// Certificate, edible: footer on 35 to 50.
constexpr LinhaRodape kCertificadoComestivel[] = {
    {35, 30, Notas},       {35, 60, Serie},       {35, 80, Peso},
    {35, 103, Quantidade}, {35, 122, Graus},      {37, 37, PontoEmbarque},
    {37, 106, Remetente},  {39, 37, Marca},       {39, 106, Consignatario},
    {41, 49, Origem},      {41, 106, Embarcador}, {43, 36, Placas},
    {43, 106, Destino},    {45, 49, HoraLacre},   {45, 106, NumeroLacre},
    {47, 99, Vias},
};
constexpr auto kCertificadoComestivelData = DataRodape(50, 64, 101, 115, 150);

// Certificate, non-edible: footer on 34 to 49.
constexpr LinhaRodape kCertificadoNaoComestivel[] = {
    {34, 30, Notas},       {34, 60, Serie},       {34, 78, Peso},
    {34, 100, Quantidade}, {34, 120, Graus},      {36, 37, PontoEmbarque},
    {36, 106, Remetente},  {38, 37, Marca},       {38, 106, Consignatario},
    {40, 49, Origem},      {40, 106, Embarcador}, {42, 36, Placas},
    {42, 106, Destino},    {45, 49, HoraLacre},   {45, 106, NumeroLacre},
    {47, 95, Vias},
};
constexpr auto kCertificadoNaoComestivelData = DataRodape(49, 62, 101, 115, 150);

constexpr ColunasItem kItemComestivel{8, 80, 103, 122};
constexpr ColunasItem kItemNaoComestivel{8, 78, 100, 119};

// Guide, edible: footer on 36 to 51; the final footer puts the year at 148
// when IMPRIME_DADOS_CERTIFICADO is 1.
constexpr LinhaRodape kGuiaComestivel[] = {
    {36, 30, Notas},       {36, 60, Serie},       {36, 80, Peso},
    {36, 103, Quantidade}, {36, 122, Graus},      {38, 37, PontoEmbarque},
    {38, 107, Remetente},  {40, 37, Marca},       {40, 107, Consignatario},
    {42, 49, Origem},      {42, 107, Embarcador}, {44, 37, Placas},
    {44, 107, Destino},    {47, 49, HoraLacre},   {47, 107, NumeroLacre},
    {49, 104, Vias},
};
constexpr auto kGuiaComestivelData = DataRodape(51, 64, 101, 115, 150);
constexpr auto kGuiaComestivelDataFinal1 = DataRodape(51, 64, 101, 115, 148);

// Guide, non-edible: footer on 35 to 50; plates at 36.
constexpr LinhaRodape kGuiaNaoComestivel[] = {
    {35, 30, Notas},       {35, 60, Serie},       {35, 80, Peso},
    {35, 103, Quantidade}, {35, 122, Graus},      {37, 37, PontoEmbarque},
    {37, 107, Remetente},  {39, 37, Marca},       {39, 107, Consignatario},
    {42, 49, Origem},      {42, 107, Embarcador}, {44, 36, Placas},
    {44, 107, Destino},    {46, 49, HoraLacre},   {46, 107, NumeroLacre},
    {48, 104, Vias},
};
constexpr auto kGuiaNaoComestivelData = DataRodape(50, 64, 101, 115, 150);

const Edicao kCertificadoDunmora{
    .comestivel = {16, 18, 18, 18, 18, 18, kItemComestivel, 8,
                   Igual(kCertificadoComestivel, kCertificadoComestivelData),
                   Igual(kCertificadoComestivel, kCertificadoComestivelData)},
    .nao_comestivel = {19, 14, 14, 14, 14, 14, kItemNaoComestivel, 8,
                       Igual(kCertificadoNaoComestivel, kCertificadoNaoComestivelData),
                       Igual(kCertificadoNaoComestivel, kCertificadoNaoComestivelData)},
    .tag_programa = 6111,
    .carimbo = Carimbo::PorLinha,
    .data = DataReserva::DataEmissao,
};

const Edicao kGuiaDunmora{
    .comestivel = {17,
                   18,
                   18,
                   18,
                   18,
                   18,
                   kItemComestivel,
                   8,
                   Igual(kGuiaComestivel, kGuiaComestivelData),
                   {kGuiaComestivel, kGuiaComestivelData, kGuiaComestivelDataFinal1}},
    .nao_comestivel = {17, 17, 17, 17, 17, 17, kItemComestivel, 8,
                       Igual(kGuiaNaoComestivel, kGuiaNaoComestivelData),
                       Igual(kGuiaNaoComestivel, kGuiaNaoComestivelData)},
    .carimbo = Carimbo::UmaVez,
    .data = DataReserva::Hoje,
};

// Parul: both layouts on the edible certificate's geometry (16, 18 rows);
// the guide's edible final footer puts the year at 148 under the flag 1.
constexpr Layout kParul{16,
                        18,
                        18,
                        18,
                        18,
                        18,
                        kItemComestivel,
                        8,
                        Igual(kCertificadoComestivel, kCertificadoComestivelData),
                        Igual(kCertificadoComestivel, kCertificadoComestivelData)};
constexpr auto kGuiaParulDataFinal1 = DataRodape(50, 64, 101, 115, 148);

const Edicao kCertificadoParul{
    .comestivel = kParul,
    .nao_comestivel = kParul,
    .tag_programa = 8274,
    .tag_no_update = true,
    .carimbo = Carimbo::PorLinha,
    .data = DataReserva::Hoje,
};

const Edicao kGuiaParul{
    .comestivel = {16,
                   18,
                   18,
                   18,
                   18,
                   18,
                   kItemComestivel,
                   8,
                   Igual(kCertificadoComestivel, kCertificadoComestivelData),
                   {kCertificadoComestivel, kCertificadoComestivelData, kGuiaParulDataFinal1}},
    .nao_comestivel = kParul,
    .tag_programa = 8273,
    .tag_no_update = true,
    .tag_no_produto = true,
    .carimbo = Carimbo::UmaVez,
    .data = DataReserva::Hoje,
};

// Riventa: the Dunmora certificate's footers on 18 / 16 and 14 rows,
// shifted 4 columns; its own edible date line; the footer date today unless
// IMPRIME_DADOS_CERTIFICADO is 1; Memo1 untrimmed; the non-edible shipper
// fixed by the first row's company.
constexpr auto kRiventaComestivelData = DataRodape(49, 53, 92, 108, 142);
constexpr EmbarcadorFixo kRiventaEmbarcadores[] = {
    {2, "FRIGORIFICO SERRA LUME S/A"},
    {6, "IND. COM. ALIM. LUZ DORADA LTDA"},
};

const Edicao kCertificadoRiventa{
    .comestivel = {18, 16, 16, 16, 16, 16, kItemComestivel, 8,
                   Igual(kCertificadoComestivel, kRiventaComestivelData, true),
                   Igual(kCertificadoComestivel, kRiventaComestivelData, true)},
    .nao_comestivel = {18, 14, 14, 14, 14, 14, kItemNaoComestivel, 8,
                       Igual(kCertificadoNaoComestivel, kCertificadoNaoComestivelData, true),
                       Igual(kCertificadoNaoComestivel, kCertificadoNaoComestivelData, true),
                       kRiventaEmbarcadores},
    .base_coluna = 4,
    .tag_programa = 8159,
    .carimbo = Carimbo::PorLinha,
    .data = DataReserva::DataEmissao,
    .memo_aparado = false,
};

// --- The Ibrumel stationery: footer on 29 to 47, the right-hand texts of
// lines 33 to 41 at `direita`, the plates at `placas`.
constexpr std::array<LinhaRodape, 16> RodapeIbrumel(int direita, int placas) {
  return {{
      {29, 30, Notas},
      {29, 60, Serie},
      {29, 85, Peso},
      {29, 106, Quantidade},
      {29, 132, Graus},
      {33, 37, PontoEmbarque},
      {33, direita, Remetente},
      {35, 37, Marca},
      {35, direita, Consignatario},
      {37, 40, Origem},
      {37, direita, Embarcador},
      {39, placas, Placas},
      {39, direita, Destino},
      {41, 49, HoraLacre},
      {41, direita, NumeroLacre},
      {43, 85, Vias},
  }};
}
constexpr auto kCertificadoIbrumelRodape = RodapeIbrumel(106, 34);
constexpr auto kGuiaIbrumelComestivel = RodapeIbrumel(107, 34);
constexpr auto kGuiaIbrumelNaoComestivel = RodapeIbrumel(107, 37);
constexpr auto kIbrumelData = DataRodape(47, 64, 101, 117, 150);
constexpr auto kIbrumelDataNaoComestivel = DataRodape(47, 62, 101, 117, 150);
constexpr auto kIbrumelDataFinal1 = DataRodape(47, 64, 101, 117, 148);
constexpr ColunasItem kItemIbrumel{8, 85, 106, 130};

const Edicao kCertificadoIbrumel{
    .comestivel = {17, 12, 12, 12, 12, 12, kItemIbrumel, 8,
                   Igual(kCertificadoIbrumelRodape, kIbrumelData),
                   Igual(kCertificadoIbrumelRodape, kIbrumelData)},
    .nao_comestivel = {17, 12, 12, 12, 12, 12, kItemIbrumel, 8,
                       Igual(kCertificadoIbrumelRodape, kIbrumelDataNaoComestivel),
                       Igual(kCertificadoIbrumelRodape, kIbrumelDataNaoComestivel)},
    .tag_programa = 6111,
    .carimbo = Carimbo::PorLinha,
    .data = DataReserva::Hoje,
    .coluna_placas = "PLACA_VEICULO",
};

const Edicao kGuiaIbrumel{
    .comestivel = {17,
                   12,
                   12,
                   12,
                   12,
                   12,
                   kItemIbrumel,
                   8,
                   Igual(kGuiaIbrumelComestivel, kIbrumelData),
                   {kGuiaIbrumelComestivel, kIbrumelData, kIbrumelDataFinal1}},
    .nao_comestivel = {17, 12, 12, 12, 12, 12, kItemIbrumel, 8,
                       Igual(kGuiaIbrumelNaoComestivel, kIbrumelData),
                       Igual(kGuiaIbrumelNaoComestivel, kIbrumelData)},
    .carimbo = Carimbo::UmaVez,
    .data = DataReserva::Hoje,
    .coluna_placas = "PLACA_VEICULO",
};

// --- The Tocavela stationery: footer on 38 to 53 in four copies (edible
// or not, page break or final) that differ in the grades column and in the
// columns of the consignee and destination from the rows and of the seal
// number; a typed consignee stays at 112.
constexpr std::array<LinhaRodape, 18> RodapeTocavela(int graus, int consignatario, int destino,
                                                     int lacre) {
  return {{
      {38, 30, Notas},
      {38, 60, Serie},
      {38, 77, Peso},
      {38, 100, Quantidade},
      {38, graus, Graus},
      {40, 37, PontoEmbarque},
      {40, 110, Remetente},
      {42, 37, Marca},
      {42, 112, ConsignatarioDigitado},
      {42, consignatario, ConsignatarioDasLinhas},
      {44, 40, Origem},
      {44, 112, Embarcador},
      {46, 34, Placas},
      {46, 112, DestinoDigitado},
      {46, destino, DestinoDasLinhas},
      {48, 49, HoraLacre},
      {48, lacre, NumeroLacre},
      {50, 90, Vias},
  }};
}
constexpr auto kTocavelaA = RodapeTocavela(132, 112, 112, 112);
constexpr auto kTocavelaB = RodapeTocavela(132, 112, 115, 115);
constexpr auto kTocavelaC = RodapeTocavela(130, 112, 112, 115);
constexpr auto kTocavelaD = RodapeTocavela(130, 115, 112, 112);
constexpr auto kTocavelaData = DataRodape(53, 64, 101, 117, 150);
constexpr auto kTocavelaDataNaoComestivel = DataRodape(53, 62, 101, 117, 150);
constexpr ColunasItem kItemTocavela{8, 77, 100, 130};

const Edicao kCertificadoTocavela{
    .comestivel = {20, 16, 16, 16, 16, 16, kItemTocavela, 8, Igual(kTocavelaA, kTocavelaData),
                   Igual(kTocavelaB, kTocavelaData)},
    .nao_comestivel = {20, 16, 16, 16, 16, 16, kItemTocavela, 8,
                       Igual(kTocavelaC, kTocavelaDataNaoComestivel),
                       Igual(kTocavelaD, kTocavelaDataNaoComestivel)},
    .tag_programa = 6111,
    .carimbo = Carimbo::PorLinha,
    .data = DataReserva::Hoje,
    .corte_consignatario = 36,
    .sem_hora_lacre = "XXXXXX",
    .formato_ano = "YY",
};

// --- The Selvora stationery: 57 lines of 155 columns, written once the
// product kind is known; the sender slot a fixed name; the edible
// page-break footer dated today unless IMPRIME_DADOS_CERTIFICADO is 1.
constexpr LinhaRodape kSelvoraComestivel[] = {
    {37, 30, Notas},       {37, 60, Serie},       {37, 80, Peso},
    {37, 103, Quantidade}, {37, 122, Graus},      {40, 37, PontoEmbarque},
    {40, 106, Remetente},  {41, 37, Marca},       {41, 110, Consignatario},
    {43, 49, Origem},      {43, 110, Embarcador}, {44, 36, Placas},
    {44, 106, Destino},    {44, 49, HoraLacre},   {45, 106, NumeroLacre},
    {47, 88, Vias},
};
constexpr auto kSelvoraComestivelData = DataRodape(53, 64, 101, 115, 150);
constexpr LinhaRodape kSelvoraNaoComestivel[] = {
    {36, 30, Notas},       {36, 60, Serie},       {36, 78, Peso},
    {36, 100, Quantidade}, {39, 120, Graus},      {39, 37, PontoEmbarque},
    {39, 106, Remetente},  {41, 37, Marca},       {41, 106, Consignatario},
    {43, 49, Origem},      {43, 106, Embarcador}, {45, 36, Placas},
    {45, 106, Destino},    {45, 49, HoraLacre},   {47, 110, NumeroLacre},
    {50, 88, Vias},
};
constexpr auto kSelvoraNaoComestivelData = DataRodape(53, 52, 86, 105, 140);
constexpr AjustePagina kSelvoraPagina[] = {
    {Configuracao::Linhas, 57},
    {Configuracao::Colunas, 155},
    {Configuracao::LinhasPorPolegada, 1},
    {Configuracao::Passo, 4},
};

const Edicao kCertificadoSelvora{
    .comestivel = {20, 16, 16, 16, 16, 16, kItemComestivel, 8,
                   Igual(kSelvoraComestivel, kSelvoraComestivelData, true),
                   Igual(kSelvoraComestivel, kSelvoraComestivelData)},
    .nao_comestivel = {24, 11, 11, 11, 11, 11, kItemNaoComestivel, 8,
                       Igual(kSelvoraNaoComestivel, kSelvoraNaoComestivelData),
                       Igual(kSelvoraNaoComestivel, kSelvoraNaoComestivelData)},
    .tag_programa = 8165,
    .carimbo = Carimbo::PorLinha,
    .data = DataReserva::DataEmissao,
    .coluna_placas = "PLACA_VEICULO",
    .memo_aparado = false,
    .remetente_fixo = "FRIGORIFICO SELVORA LTDA",
    .origem_edtsif = false,
    .pagina = kSelvoraPagina,
    .momento_pagina = MomentoAjuste::AposTipoProduto,
};

// --- The Colvado stationery: 48 lines of 136 columns, written before
// anything else; slices and fill lines of 131; every column 7 to the left.
constexpr LinhaRodape kColvado[] = {
    {33, 25, Notas},         {33, 48, Serie},         {33, 75, Peso},        {33, 93, Quantidade},
    {33, 122, Graus},        {36, 29, PontoEmbarque}, {36, 90, Remetente},   {38, 29, Marca},
    {38, 90, Consignatario}, {40, 39, Origem},        {40, 90, Embarcador},  {42, 32, Placas},
    {42, 90, Destino},       {44, 49, HoraLacre},     {44, 90, NumeroLacre}, {46, 88, Vias},
};
constexpr auto kColvadoData = DataRodape(49, 40, 80, 90, 130);
constexpr Layout kColvadoLayout{17,
                                14,
                                14,
                                14,
                                14,
                                14,
                                {8, 75, 93, 115},
                                8,
                                Igual(kColvado, kColvadoData),
                                Igual(kColvado, kColvadoData)};
constexpr AjustePagina kColvadoPagina[] = {
    {Configuracao::LinhasPorPolegada, 1},
    {Configuracao::Linhas, 48},
    {Configuracao::Colunas, 136},
    {Configuracao::Passo, 3},
};

const Edicao kGuiaColvado{
    .comestivel = kColvadoLayout,
    .nao_comestivel = kColvadoLayout,
    .largura_fatia = 131,
    .largura_enchimento = 131,
    .base_coluna = -7,
    .carimbo = Carimbo::UmaVez,
    .data = DataReserva::DataEmissao,
    .pagina = kColvadoPagina,
    .momento_pagina = MomentoAjuste::Inicio,
};

}  // namespace
}  // namespace dual_layout

// The editions by procedure, and the procedures the exports call.
#define OST_EDICOES(X)                                                \
  X(ImprimeCertificadoSanitarioDunmora, kCertificadoDunmora)          \
  X(ImprimeGuiaTransitoDunmora, kGuiaDunmora)                         \
  X(ImprimeCertificadoSanitarioDunmoraIbrumel, kCertificadoIbrumel)   \
  X(ImprimeGuiaTransitoDunmoraIbrumel, kGuiaIbrumel)                  \
  X(ImprimeCertificadoSanitarioDunmoraParul, kCertificadoParul)       \
  X(ImprimeGuiaTransitoDunmoraParul, kGuiaParul)                      \
  X(ImprimeCertificadoSanitarioDunmoraTocavela, kCertificadoTocavela) \
  X(ImprimeCertificadoSanitarioRiventa, kCertificadoRiventa)          \
  X(ImprimeCertificadoSanitarioSelvora, kCertificadoSelvora)          \
  X(ImprimeGuiaTransitoColvado, kGuiaColvado)

std::span<const dual_layout::EdicaoNomeada> dual_layout::Edicoes() {
#define OST_NOMEADA(procedimento, edicao) {#procedimento, &edicao},
  static const EdicaoNomeada edicoes[] = {OST_EDICOES(OST_NOMEADA)};
#undef OST_NOMEADA
  return edicoes;
}

#define OST_PROCEDIMENTO(procedimento, edicao)       \
  void procedimento(TF_CertificadoInspecao*& Form) { \
    dual_layout::Imprime(Form, dual_layout::edicao); \
  }
OST_EDICOES(OST_PROCEDIMENTO)
#undef OST_PROCEDIMENTO
#undef OST_EDICOES
