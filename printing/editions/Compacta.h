// The compact edition family: five certificates and eight transit guides,
// each one constant description (Edicao) run by the family's one
// procedure, Imprime. A description gives the product-kind check, how the
// layout is chosen, the layouts (item area, columns, continuation text,
// observation column and the footer block as a table of rows, or the host
// form's footer method), the way the header values are taken, the page-break
// orders, the observation kind and the date source.
//
// Imprime works on the host's certificate form through the host's form
// variable; it creates and frees only its own queries on "Data_Base", runs
// in the connection's current transaction and lets database errors pass.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "DualLayout.h"
#include "U_CertificadoInspecao.h"

namespace compacta {

// What a footer row prints (see TextoItem in Compacta.cpp for each rule).
enum class Item {
  Notas,
  Serie,
  Peso,           // page weight ",0.000" in 15
  Quantidade,     // page quantity ",0.000" in 9
  QuantidadeDec,  // page quantity ",0.00" in 9
  Graus,
  PontoEmbarque,
  Marca,
  MarcaDesdobrada,  // edtMarca, only when CheckBox2 is checked
  MarcaDaLinha,     // MARCA, only when CheckBox2 is not checked
  Origem,
  OrigemForaMetodoC,  // the origin, without CheckBox2 only outside "METODO_C"
  Remetente,          // CheckBox2's edit, else the header sender
  RemetenteDaLinha,   // CheckBox2's edit, else REMETENTE
  Embarcador,         // CheckBox2's edit, else the header shipper
  EmbarcadorDaLinha,  // CheckBox2's edit, else EMBARCADOR
  EmbarcadorCabecalho,
  Consignatario,
  Destino,
  Transporte,  // "RODOVIARIO - " + PLACA_VEICULO
  Rodoviario,  // "RODOVIARIO"
  MeioTransporte,
  HoraLacre,
  NumeroLacre,
  Vias,               // also when 0
  ViasPositivas,      // only when edVias is greater than 0
  Cidade,             // Q_Relatorio's CIDADE in 24
  CidadeVirgula,      // Q_Relatorio's CIDADE + "," in 24
  CidadeEmpresa,      // Q_Empresa's CIDADE + "," in 30
  RotuloSIF,          // "S.I.F."
  ListaSIF,           // " " + each Q_SIF row's SIF, 5 columns apart (Q_SIF reopened)
  ListaSIFVirgula,    // "," + each SIF, 5 columns apart (Q_SIF reopened)
  ObservacaoPedido1,  // first 82 characters of the row's OBSERVACAO_CERTIFICADO
  ObservacaoPedido2,  // the next 82
  Dia,
  Mes,
  AnoCurto,  // "YY"
  Ano,       // "YYYY"
};

// When a footer row prints, by the billing method the block read.
enum class Quando { Sempre, MetodoC, ForaMetodoC };

// One footer row: the item at (line, column) with a font-set word.
struct LinhaRodape {
  int linha;
  int coluna;
  Item item;
  std::uint16_t fonte = 64;
  Quando quando = Quando::Sempre;
};

// The host form's footer methods a layout may print instead of a table.
enum class RodapeForm {
  Nenhum,
  CertificadoOrimbu,  // ImprimeRodapeCertificadoOrimbu
  GuiaSilvek,         // ImprimeRodapeGuiaSilvek, or ImprimeRodapeGuiaAlternativo
  GuiaOrimbu,         // ImprimeRodapeGuiaOrimbu, or ImprimeRodapeGuiaAlternativo
  GuiaParul,          // ImprimeRodapeGuiaParul
};

// A footer block of the edition's own: its rows, the advance of the current
// line before its first row and after it, whether it reads the billing
// method when it runs, and whether under "METODO_C" it takes the host
// form's QuantidadeTotal and PesoTotal as the page totals first.
struct Rodape {
  std::span<const LinhaRodape> linhas = {};
  int avanco_antes = 0;
  int avanco_depois = 0;
  bool le_metodo = false;
  bool totais_do_form = false;
  RodapeForm form = RodapeForm::Nenhum;
};

// The columns of an item row, as the dual-layout editions have them.
using ColunasItem = dual_layout::ColunasItem;

// One layout: the first item line, rows per page, the item columns and the
// width of the quantity, the continuation column, the observation column and
// the footer.
struct Layout {
  int primeira_linha;
  int linhas_pagina;
  ColunasItem item;
  int largura_quantidade = 9;
  int coluna_continua = 0;
  int coluna_observacao = 0;
  Rodape rodape;
};

// How the layout is chosen; the first layout is taken when the product kind
// is edible, the billing method is "METODO_C" (read once) or
// LayoutAlternativo is 0.
enum class Escolha { Unica, TipoProduto, MetodoC, LayoutAlternativo };

// The ways the header values are taken from the first row.
enum class Cabecalho { PrimeiraLinha, SobrepoeAparado, Sobrepoe, Completo, CompletoCortado };

// How a full page is closed.
enum class Quebra {
  ContinuaNaLinhaAtual,   // footer, "CONTINUA..." on the current line, first line, page, totals 0
  ContinuaNaUltimaLinha,  // footer, first line, "CONTINUA..." on the last item line, page, totals 0
  SemContinua,            // footer, first line, page, totals 0
  Nunca,                  // no page break at all
};

// The observation after the items.
enum class Observacao {
  // Slices of the joined texts (edObsGeral, Memo1, DBMemo1, or Memo1 alone)
  // padded with '*', then fill lines of '*' over the item lines left.
  Fatias,
  // A star line, then the memo's first three slices of 126 unpadded.
  Orimbu,
  // A star line, then "OBS : " and the memo's lines one per print line.
  LinhasMemo,
};

// Where the dates of a footer block come from.
enum class Data { Hoje, Emissao };

// A star line: its length and column (font-set word 16).
struct LinhaEstrelas {
  int tamanho;
  int coluna;
};

struct Edicao {
  int tag_produto = 0;  // the product-kind check's program tag; 0: no check
  Escolha escolha = Escolha::Unica;
  Layout layouts[2];
  Cabecalho cabecalho = Cabecalho::PrimeiraLinha;
  bool tag_carimbo = false;  // the lot stamp's SELECT carries "/*PRG# 6111*/"
  Quebra quebra_itens = Quebra::ContinuaNaLinhaAtual;
  Quebra quebra_resto = Quebra::ContinuaNaLinhaAtual;
  bool zera_totais_resto = true;  // a break after the items resets the page totals
  // Page-full limits in the item loop and after it; with alcanca the page
  // is full once the item lines used reach or pass the limit, otherwise
  // when they equal it. 0: the layout's rows per page.
  int limite_itens = 0;
  int limite_resto = 0;
  bool alcanca = false;
  bool linha_validade = false;  // a validity line under a row with CheckBox1
  bool finalizado = false;      // "FINALIZADO   " after rows-per-page rows or more
  Observacao observacao = Observacao::Fatias;
  bool observacao_so_memo = false;   // Fatias: Memo1 alone
  bool observacao_brancos = false;   // Fatias: the texts joined with a blank
  int largura_observacao = 0;        // Fatias: slice and fill-line width
  LinhaEstrelas estrelas = {0, 0};   // Orimbu, LinhasMemo
  int coluna_memo = 6;               // LinhasMemo
  int corte_consignatario = 0;       // >0: a typed consignee is cut to it
  bool memo_com_observacao = false;  // the Parul guide's memo rewrite
  Data data = Data::Emissao;
};

// Prints `edicao` on Form->RDprint1 and stamps the lots of the orders under
// NAVIR.CLAUSULA_IN key 0. With a product-kind check and no product: the
// error dialog with OK, then the silent abort, with nothing printed or
// stamped.
void Imprime(TF_CertificadoInspecao*& Form, const Edicao& edicao);

}  // namespace compacta
