// The thirteen editions of the compact family: the Tessar, Quelmar, Orimbu,
// TQD and KVR certificates, the Tessar, Silvek Vessaltina, Quelmar, TQD and
// KVR guides with footer blocks of their own, and the Silvek, Orimbu and
// Parul guides that print the host form's footer methods. Each is its
// constants and footer tables, run by the family's procedure.
#include "Compacta.h"
#include "ImpressaoCompacta.h"

namespace compacta {
namespace {

using enum Item;
// Short name for the fifth value of a footer row, the condition under which the row prints. The
// rows are filled by position, so a conditional row has to spell out its fourth value as well,
// even where it is the usual 64: {28, 33, ListaSIF, 64, C}.
constexpr Quando C = Quando::MetodoC;
constexpr Quando N = Quando::ForaMetodoC;

// --- Certificates.

// Tessar, edible layout: footer on 25 to 35.
constexpr LinhaRodape kTessarComestivel[] = {
    {25, 22, Notas},         {25, 55, Serie},
    {25, 72, Peso},          {25, 92, Quantidade},
    {25, 109, Graus},        {27, 33, PontoEmbarque},
    {28, 33, Marca},         {29, 33, Origem},
    {30, 33, Transporte},    {31, 33, HoraLacre},
    {31, 89, NumeroLacre},   {27, 89, RemetenteDaLinha},
    {28, 89, Consignatario}, {29, 89, EmbarcadorDaLinha},
    {30, 89, Destino},       {33, 71, Vias},
    {35, 62, CidadeEmpresa}, {35, 94, Dia, 16},
    {35, 107, Mes, 16},      {35, 130, AnoCurto, 16},
};
// Tessar, other layout: no boarding point, mark, origin, transport, copies
// or city.
constexpr LinhaRodape kTessarOutro[] = {
    {25, 22, Notas},         {25, 55, Serie},
    {25, 76, Peso},          {25, 96, Quantidade},
    {25, 113, Graus},        {31, 33, HoraLacre},
    {31, 89, NumeroLacre},   {27, 89, RemetenteDaLinha},
    {28, 89, Consignatario}, {29, 89, EmbarcadorDaLinha},
    {30, 89, Destino},       {35, 75, Dia, 16},
    {35, 103, Mes, 16},      {35, 121, AnoCurto, 16},
};

const Edicao kCertificadoTessar{
    .tag_produto = 8641,
    .escolha = Escolha::TipoProduto,
    .layouts = {{15, 10, {4, 72, 92, 109}, 9, 124, 4, {kTessarComestivel}},
                {12, 12, {4, 76, 96, 113}, 9, 124, 4, {kTessarOutro, 1}}},
    .cabecalho = Cabecalho::PrimeiraLinha,
    .largura_observacao = 132,
    .data = Data::Hoje,
};

// Quelmar (certificate and guide): footer on 38 to 51, no quantity total.
constexpr LinhaRodape kQuelmar[] = {
    {38, 20, Notas},      {38, 78, Serie},          {38, 93, Peso},
    {38, 130, Graus},     {41, 29, PontoEmbarque},  {41, 96, Remetente},
    {42, 28, Marca},      {42, 98, Consignatario},  {43, 35, OrigemForaMetodoC},
    {43, 95, Embarcador}, {44, 28, MeioTransporte}, {44, 93, Destino},
    {45, 43, HoraLacre},  {46, 25, NumeroLacre},    {47, 94, ViasPositivas},
    {51, 67, Cidade, 16}, {51, 115, Dia, 16},       {51, 124, Mes, 16},
    {51, 152, Ano, 16},
};
// Shared by the Quelmar certificate and guide, so moving one row of kQuelmar moves it on both
// documents. le_metodo goes with the OrigemForaMetodoC row, which depends on the billing method;
// the other table with such a row, kSilvekVessaltina, sets it too. Keep the flag as long as the
// table has rows of that kind.
constexpr Rodape kRodapeQuelmar{.linhas = kQuelmar, .le_metodo = true};

const Edicao kCertificadoQuelmar{
    .layouts = {{15, 22, {7, 93, 113, 130}, 12, 135, 7, kRodapeQuelmar}},
    .cabecalho = Cabecalho::Completo,
    .tag_carimbo = true,
    .quebra_itens = Quebra::ContinuaNaUltimaLinha,
    .quebra_resto = Quebra::ContinuaNaLinhaAtual,
    .alcanca = true,
    .linha_validade = true,
    .observacao_so_memo = true,
    .largura_observacao = 150,
};

// Names a footer of the host form instead of a table, so there are no footer rows to edit here.
// Both Orimbu certificate layouts use this one constant, although their columns differ.
constexpr Rodape kRodapeCertificadoOrimbu{.form = RodapeForm::CertificadoOrimbu};
// Chosen by Escolha::MetodoC. The second layout is the first moved 10 columns to the right: 10,
// 88, 107, 127 become 20, 98, 117, 137, and likewise 130 becomes 140 and 5 becomes 15. The leading
// 12, 10 and the later 12 stay as they are. A column changed in one layout needs the same change
// in the other to keep that shift.
const Edicao kCertificadoOrimbu{
    .escolha = Escolha::MetodoC,
    .layouts = {{12, 10, {10, 88, 107, 127}, 12, 130, 5, kRodapeCertificadoOrimbu},
                {12, 10, {20, 98, 117, 137}, 12, 140, 15, kRodapeCertificadoOrimbu}},
    .cabecalho = Cabecalho::PrimeiraLinha,
    .tag_carimbo = true,
    .quebra_itens = Quebra::ContinuaNaUltimaLinha,
    .quebra_resto = Quebra::ContinuaNaUltimaLinha,
    .finalizado = true,
    .observacao = Observacao::Orimbu,
    .estrelas = {89, 0},
};

// TQD certificate: footer on 24 to 33, the current line advanced after the
// first line.
constexpr LinhaRodape kTQD[] = {
    {24, 20, Notas},         {24, 54, Serie},      {24, 78, Peso},
    {24, 95, Quantidade},    {24, 111, Graus},     {26, 25, PontoEmbarque},
    {26, 93, Remetente},     {27, 24, Marca},      {27, 94, Consignatario},
    {28, 28, Origem},        {28, 93, Embarcador}, {29, 25, Transporte},
    {29, 92, Destino},       {30, 29, HoraLacre},  {30, 93, NumeroLacre},
    {31, 61, ViasPositivas}, {33, 95, Dia, 16},    {33, 105, Mes, 16},
    {33, 134, AnoCurto, 16},
};

// The first two layout numbers add up to the line where the footer starts: 14 + 10 = 24, the first
// line of kTQD. Changing either one calls for a look at the table's line numbers, which are
// absolute. Columns 78, 95 and 111 are those of Peso, Quantidade and Graus on that line.
const Edicao kCertificadoTQD{
    .tag_produto = 8936,
    .layouts = {{14, 10, {5, 78, 95, 111}, 9, 125, 5, {.linhas = kTQD, .avanco_depois = 1}}},
    .cabecalho = Cabecalho::Completo,
    .observacao_brancos = true,
    .largura_observacao = 132,
};

// KVR certificate: footer on 24 to 34, the current line advanced before
// and after the first line.
constexpr LinhaRodape kKVR[] = {
    {24, 25, Notas},         {24, 55, Serie},      {24, 75, Peso},
    {24, 95, Quantidade},    {24, 120, Graus},     {26, 25, PontoEmbarque},
    {26, 87, Remetente},     {27, 23, Marca},      {27, 89, Consignatario},
    {28, 32, Origem},        {28, 88, Embarcador}, {29, 25, Transporte},
    {29, 84, Destino},       {30, 32, HoraLacre},  {30, 87, NumeroLacre},
    {31, 64, ViasPositivas}, {34, 87, Dia, 16},    {34, 95, Mes, 16},
    {34, 132, AnoCurto, 16},
};

const Edicao kCertificadoKVR{
    .tag_produto = 8992,
    .layouts = {{12,
                 11,
                 {7, 75, 95, 120},
                 9,
                 125,
                 7,
                 {.linhas = kKVR, .avanco_antes = 1, .avanco_depois = 1}}},
    .cabecalho = Cabecalho::CompletoCortado,
    .observacao_brancos = true,
    .largura_observacao = 130,
    .corte_consignatario = 34,
};

// --- Guides with a footer block of their own.

// Tessar guide: footer on 26 to 36, the current line advanced first.
constexpr LinhaRodape kGuiaTessar[] = {
    {26, 20, Notas},         {26, 53, Serie},
    {26, 77, Peso},          {26, 97, Quantidade},
    {26, 114, Graus},        {28, 34, PontoEmbarque},
    {29, 34, Marca},         {30, 34, Origem},
    {31, 34, Transporte},    {32, 34, HoraLacre},
    {32, 90, NumeroLacre},   {28, 90, RemetenteDaLinha},
    {29, 90, Consignatario}, {30, 90, EmbarcadorDaLinha},
    {31, 90, Destino},       {34, 70, Vias},
    {36, 95, Dia, 16},       {36, 108, Mes, 16},
    {36, 131, AnoCurto, 16},
};

// Has a single layout, so unlike the Tessar certificate it sets no Escolha. With the advance, 15 +
// 10 + 1 = 26 is the first line of kGuiaTessar. Data::Hoje is set only by the two Tessar editions
// in these constants.
const Edicao kGuiaTransitoTessar{
    .tag_produto = 8637,
    .layouts = {{15, 10, {5, 77, 97, 114}, 9, 125, 5, {.linhas = kGuiaTessar, .avanco_antes = 1}}},
    .cabecalho = Cabecalho::PrimeiraLinha,
    .largura_observacao = 132,
    .data = Data::Hoje,
};

// Silvek Vessaltina guide: footer on 24 to 36, two arrangements by the
// billing method read at each run.
constexpr LinhaRodape kSilvekVessaltina[] = {
    {24, 20, Notas},
    {24, 50, Serie},
    {24, 68, Peso},
    {24, 91, QuantidadeDec},
    {24, 107, Graus},
    {26, 21, PontoEmbarque},
    {26, 84, Remetente},
    {27, 20, Marca},
    {27, 85, Consignatario},
    {28, 22, OrigemForaMetodoC},
    {28, 28, RotuloSIF, 64, C},
    {28, 33, ListaSIF, 64, C},
    {28, 47, ListaSIFVirgula, 64, N},
    {28, 84, Embarcador},
    {29, 20, MeioTransporte},
    {29, 79, Destino},
    {30, 31, HoraLacre},
    {30, 83, NumeroLacre},
    {31, 55, ViasPositivas, 64, C},
    {31, 59, ViasPositivas, 64, N},
    {32, 10, ObservacaoPedido1, 64, C},
    {33, 10, ObservacaoPedido2, 64, C},
    {34, 20, Cidade, 16, C},
    {34, 70, Dia, 16, C},
    {34, 90, Mes, 16, C},
    {34, 115, AnoCurto, 16, C},
    {35, 40, Cidade, 16, N},
    {35, 81, Dia, 16, N},
    {35, 91, Mes, 16, N},
    {36, 120, Ano, 16, N},
};

const Edicao kGuiaSilvekVessaltina{
    .layouts = {{11,
                 12,
                 {2, 68, 92, 108},
                 9,
                 0,
                 2,
                 {.linhas = kSilvekVessaltina, .le_metodo = true, .totais_do_form = true}}},
    .cabecalho = Cabecalho::Completo,
    .quebra_itens = Quebra::SemContinua,
    .quebra_resto = Quebra::SemContinua,
    .observacao = Observacao::LinhasMemo,
    .estrelas = {76, 2},
};

// Takes its columns and footer from the same values as the Quelmar certificate, so both need
// checking when either changes. The two limits are separate: 21 for the items is one less than the
// layout's 22, and 22 for the rest equals it.
const Edicao kGuiaQuelmar{
    .layouts = {{15, 22, {7, 93, 113, 130}, 9, 135, 7, kRodapeQuelmar}},
    .cabecalho = Cabecalho::Completo,
    .limite_itens = 21,
    .limite_resto = 22,
    .alcanca = true,
    .linha_validade = true,
    .observacao_so_memo = true,
    .largura_observacao = 150,
};

// TQD guide, LayoutAlternativo 0: footer on 25 to 35.
constexpr LinhaRodape kRodapeGuiaTQD[] = {
    {25, 25, Notas},
    {25, 57, Serie},
    {25, 70, Peso},
    {25, 90, Quantidade},
    {25, 110, Graus},
    {27, 32, PontoEmbarque},
    {27, 92, Remetente},
    {28, 30, Marca},
    {28, 97, Consignatario},
    {29, 37, Origem},
    {29, 95, EmbarcadorDaLinha},
    {30, 30, Rodoviario},
    {30, 55, EmbarcadorCabecalho},
    {30, 90, Destino},
    {31, 39, HoraLacre},
    {31, 92, NumeroLacre},
    {33, 78, ViasPositivas},
    {35, 50, CidadeVirgula, 16},
    {35, 95, Dia, 16},
    {35, 108, Mes, 16},
    {35, 134, AnoCurto, 16},
};
// TQD guide, LayoutAlternativo not 0 (ImprimeRodapeAlternativo): footer on
// 29 to 49.
constexpr LinhaRodape kGuiaTQDAlternativo[] = {
    {29, 32, Notas},
    {29, 63, Serie},
    {29, 70, Peso},
    {29, 90, Quantidade},
    {29, 114, Graus},
    {31, 27, PontoEmbarque},
    {31, 98, Remetente},
    {33, 26, Marca},
    {33, 103, Consignatario},
    {35, 35, Origem},
    {35, 102, Embarcador},
    {37, 28, Transporte},
    {37, 97, Destino},
    {39, 36, HoraLacre},
    {39, 100, NumeroLacre},
    {41, 75, ViasPositivas},
    {49, 50, CidadeVirgula, 16},
    {49, 92, Dia, 16},
    {49, 103, Mes, 16},
    {49, 134, AnoCurto, 16},
};

// LayoutAlternativo 0 takes the first layout and any other value the second, so the order of the
// two must stay. Each reaches its own table's first line through the advance: 15 + 9 + 1 = 25 and
// 16 + 12 + 1 = 29. The grades column differs as well, 110 against 114, in step with the tables.
const Edicao kGuiaTQD{
    .escolha = Escolha::LayoutAlternativo,
    .layouts = {{15,
                 9,
                 {8, 70, 90, 110},
                 9,
                 125,
                 8,
                 {.linhas = kRodapeGuiaTQD, .avanco_antes = 1, .avanco_depois = 1}},
                {16,
                 12,
                 {8, 70, 90, 114},
                 9,
                 125,
                 8,
                 {.linhas = kGuiaTQDAlternativo, .avanco_antes = 1, .avanco_depois = 1}}},
    .cabecalho = Cabecalho::Completo,
    .largura_observacao = 128,
};

// KVR guide: footer on 24 to 33, no advance.
constexpr LinhaRodape kRodapeGuiaKVR[] = {
    {24, 33, Notas},          {24, 64, Serie},           {24, 75, Peso},
    {24, 95, Quantidade},     {24, 119, Graus},          {25, 36, PontoEmbarque},
    {25, 100, Remetente},     {26, 30, MarcaDesdobrada}, {26, 34, MarcaDaLinha},
    {26, 104, Consignatario}, {27, 44, Origem},          {27, 102, Embarcador},
    {28, 36, Transporte},     {28, 97, Destino},         {29, 45, HoraLacre},
    {29, 101, NumeroLacre},   {30, 87, ViasPositivas},   {33, 38, CidadeVirgula, 16},
    {33, 84, Dia, 16},        {33, 95, Mes, 16},         {33, 132, AnoCurto, 16},
};

// Needs no advance, since 12 + 12 = 24 is already the first line of kRodapeGuiaKVR. Columns 75, 95
// and 119 repeat that line's weight, quantity and grades.
const Edicao kGuiaKVR{
    .layouts = {{12, 12, {13, 75, 95, 119}, 9, 125, 13, {.linhas = kRodapeGuiaKVR}}},
    .cabecalho = Cabecalho::Completo,
    .largura_observacao = 125,
    .corte_consignatario = 34,
};

// --- Guides that print the host form's footer methods.

const Edicao kGuiaSilvek{
    .layouts = {{11, 12, {10, 68, 92, 108}, 9, 0, 0, {.form = RodapeForm::GuiaSilvek}}},
    .cabecalho = Cabecalho::PrimeiraLinha,
    .quebra_itens = Quebra::SemContinua,
    .quebra_resto = Quebra::SemContinua,
    .zera_totais_resto = false,
    .observacao = Observacao::LinhasMemo,
    .estrelas = {73, 8},
};

// Shares its break, observation, totals and asterisk settings with the Silvek guide; only the
// layout, the header mode and the footer differ. With no table here to compare against, columns
// 71, 92 and 108 have to be checked against the host form's footer.
const Edicao kGuiaOrimbu{
    .layouts = {{13, 9, {10, 71, 92, 108}, 9, 0, 0, {.form = RodapeForm::GuiaOrimbu}}},
    .cabecalho = Cabecalho::Sobrepoe,
    .quebra_itens = Quebra::SemContinua,
    .quebra_resto = Quebra::SemContinua,
    .zera_totais_resto = false,
    .observacao = Observacao::LinhasMemo,
    .estrelas = {73, 8},
};

// Differs from the other two host-form guides in more than position: it uses Quebra::Nunca for
// both kinds of break, leaves zera_totais_resto at its default, and is the only edition here to
// set memo_com_observacao.
const Edicao kGuiaParul{
    .layouts = {{15, 9, {7, 80, 101, 117}, 9, 0, 0, {.form = RodapeForm::GuiaParul}}},
    .cabecalho = Cabecalho::SobrepoeAparado,
    .quebra_itens = Quebra::Nunca,
    .quebra_resto = Quebra::Nunca,
    .observacao = Observacao::LinhasMemo,
    .estrelas = {73, 6},
    .memo_com_observacao = true,
};

}  // namespace
}  // namespace compacta

// The procedures the exports call, each on its edition.
#define OST_EDICOES(X)                                          \
  X(ImprimeCertificadoSanitarioTessar, kCertificadoTessar)      \
  X(ImprimeCertificadoSanitarioQuelmar, kCertificadoQuelmar)    \
  X(ImprimeCertificadoSanitarioOrimbu, kCertificadoOrimbu)      \
  X(ImprimeCertificadoSanitarioTQDBeef, kCertificadoTQD)        \
  X(ImprimeCertificadoSanitarioKVRAlimentos, kCertificadoKVR)   \
  X(ImprimeGuiaTransitoTessar, kGuiaTransitoTessar)             \
  X(ImprimeGuiaTransitoSilvekVessaltina, kGuiaSilvekVessaltina) \
  X(ImprimeGuiaTransitoQuelmar, kGuiaQuelmar)                   \
  X(ImprimeGuiaTransitoTQDBeef, kGuiaTQD)                       \
  X(ImprimeGuiaTransitoKVRAlimentos, kGuiaKVR)                  \
  X(ImprimeGuiaTransitoSilvek, kGuiaSilvek)                     \
  X(ImprimeGuiaTransitoOrimbu, kGuiaOrimbu)                     \
  X(ImprimeGuiaTransitoParul, kGuiaParul)

// Turns one list entry into a whole function in the global namespace, for example
// ImprimeGuiaTransitoParul, whose body is compacta::Imprime(Form, compacta::kGuiaParul). The macro
// adds the qualifier itself, so the list gives bare edition names; it resolves although the
// constants sit in an unnamed namespace, whose members are visible through the enclosing one. Form
// is handed on as the same reference to the caller's pointer.
#define OST_PROCEDIMENTO(procedimento, edicao) \
  void procedimento(TF_CertificadoInspecao*& Form) { compacta::Imprime(Form, compacta::edicao); }
// Defines the thirteen procedures, with no semicolon needed because each entry expands to a
// complete body. A new edition takes its constant above and one X line in the list, every line but
// the last ending in a backslash.
OST_EDICOES(OST_PROCEDIMENTO)
#undef OST_PROCEDIMENTO
#undef OST_EDICOES
