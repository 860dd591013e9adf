// The Dunmora plant's certificate and transit guide: their constants and
// layout tables, run by the dual-layout family's procedure.
#include "DualLayout.h"
#include "ImpressaoDualLayout.h"

namespace dual_layout {
namespace {

using enum Item;

// The city and date rows of a footer at `linha`, the city at `cidade`, the
// year at `ano`.
#define OST_DATA_RODAPE(linha, cidade, ano) \
  {(linha), (cidade), Cidade}, {(linha), 101, Dia}, {(linha), 115, Mes}, {(linha), (ano), Ano}

// Certificate, edible: item area 16 to 33, footer 35 to 50.
constexpr LinhaRodape kCertificadoComestivel[] = {
    {35, 30, Notas},          {35, 60, Serie},   {35, 80, Peso},          {35, 103, Quantidade},
    {35, 122, Graus},         {37, 37, PontoEmbarque}, {37, 106, Remetente}, {39, 37, Marca},
    {39, 106, Consignatario}, {41, 49, Origem},  {41, 106, Embarcador},   {43, 36, Placas},
    {43, 106, Destino},       {45, 49, HoraLacre}, {45, 106, NumeroLacre}, {47, 99, Vias},
};
constexpr LinhaRodape kCertificadoComestivelData[] = {OST_DATA_RODAPE(50, 64, 150)};

// Certificate, non-edible: item area 19 to 32, footer 34 to 49.
constexpr LinhaRodape kCertificadoNaoComestivel[] = {
    {34, 30, Notas},          {34, 60, Serie},   {34, 78, Peso},          {34, 100, Quantidade},
    {34, 120, Graus},         {36, 37, PontoEmbarque}, {36, 106, Remetente}, {38, 37, Marca},
    {38, 106, Consignatario}, {40, 49, Origem},  {40, 106, Embarcador},   {42, 36, Placas},
    {42, 106, Destino},       {45, 49, HoraLacre}, {45, 106, NumeroLacre}, {47, 95, Vias},
};
constexpr LinhaRodape kCertificadoNaoComestivelData[] = {OST_DATA_RODAPE(49, 62, 150)};

// Guide, edible: item area 17 to 34, footer 36 to 51; the final footer puts
// the year at 148 when IMPRIME_DADOS_CERTIFICADO is 1.
constexpr LinhaRodape kGuiaComestivel[] = {
    {36, 30, Notas},          {36, 60, Serie},   {36, 80, Peso},          {36, 103, Quantidade},
    {36, 122, Graus},         {38, 37, PontoEmbarque}, {38, 107, Remetente}, {40, 37, Marca},
    {40, 107, Consignatario}, {42, 49, Origem},  {42, 107, Embarcador},   {44, 37, Placas},
    {44, 107, Destino},       {47, 49, HoraLacre}, {47, 107, NumeroLacre}, {49, 104, Vias},
};
constexpr LinhaRodape kGuiaComestivelData[] = {OST_DATA_RODAPE(51, 64, 150)};
constexpr LinhaRodape kGuiaComestivelDataFinal1[] = {OST_DATA_RODAPE(51, 64, 148)};

// Guide, non-edible: item area 17 to 33, footer 35 to 50; plates at 36.
constexpr LinhaRodape kGuiaNaoComestivel[] = {
    {35, 30, Notas},          {35, 60, Serie},   {35, 80, Peso},          {35, 103, Quantidade},
    {35, 122, Graus},         {37, 37, PontoEmbarque}, {37, 107, Remetente}, {39, 37, Marca},
    {39, 107, Consignatario}, {42, 49, Origem},  {42, 107, Embarcador},   {44, 36, Placas},
    {44, 107, Destino},       {46, 49, HoraLacre}, {46, 107, NumeroLacre}, {48, 104, Vias},
};
constexpr LinhaRodape kGuiaNaoComestivelData[] = {OST_DATA_RODAPE(50, 64, 150)};

#undef OST_DATA_RODAPE

// A footer block printed alike at page breaks and at the end, in both branches.
constexpr BlocoRodape Igual(std::span<const LinhaRodape> linhas,
                            std::span<const LinhaRodape> data) {
  return {linhas, data, data};
}

const Edicao kCertificadoDunmora{
    .comestivel = {16, 18, 18, 18, 18, 18, {8, 80, 103, 122}, 8,
                   Igual(kCertificadoComestivel, kCertificadoComestivelData),
                   Igual(kCertificadoComestivel, kCertificadoComestivelData)},
    .nao_comestivel = {19, 14, 14, 14, 14, 14, {8, 78, 100, 119}, 8,
                       Igual(kCertificadoNaoComestivel, kCertificadoNaoComestivelData),
                       Igual(kCertificadoNaoComestivel, kCertificadoNaoComestivelData)},
    .tag_programa = 6111,
    .carimbo = Carimbo::PorLinha,
    .data = DataReserva::DataEmissao,
};

const Edicao kGuiaDunmora{
    .comestivel = {17, 18, 18, 18, 18, 18, {8, 80, 103, 122}, 8,
                   Igual(kGuiaComestivel, kGuiaComestivelData),
                   {kGuiaComestivel, kGuiaComestivelData, kGuiaComestivelDataFinal1}},
    .nao_comestivel = {17, 17, 17, 17, 17, 17, {8, 80, 103, 122}, 8,
                       Igual(kGuiaNaoComestivel, kGuiaNaoComestivelData),
                       Igual(kGuiaNaoComestivel, kGuiaNaoComestivelData)},
    .carimbo = Carimbo::UmaVez,
    .data = DataReserva::Hoje,
};

}  // namespace
}  // namespace dual_layout

void ImprimeCertificadoSanitarioDunmora(TF_CertificadoInspecao*& Form) {
  dual_layout::Imprime(Form, dual_layout::kCertificadoDunmora);
}

void ImprimeGuiaTransitoDunmora(TF_CertificadoInspecao*& Form) {
  dual_layout::Imprime(Form, dual_layout::kGuiaDunmora);
}
