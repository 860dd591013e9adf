// The dual-layout edition family: every certificate and guide edition of the
// family is one constant description (Edicao) run by the family's one
// procedure, Imprime. A description gives, per layout (edible and
// non-edible), the item area's constants, the columns of the item row and of
// the observation slices, and the footer blocks as tables of rows; per
// edition the slice and fill widths, the column base, the program tags of
// its statements, where it stamps the lots, its issue-date fallback and its
// plate column.
//
// Imprime works on the host's certificate form through the host's form
// variable, read at each access; it creates and frees only its own queries
// on "Data_Base". Numbers are formatted with this module's format settings.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "U_CertificadoInspecao.h"

namespace dual_layout {

// What a footer row prints (see TextoItem in DualLayout.cpp for each rule).
enum class Item {
  Notas,
  Serie,
  Peso,
  Quantidade,
  Graus,
  PontoEmbarque,
  Remetente,
  Marca,
  Consignatario,
  Origem,
  Embarcador,
  Placas,
  Destino,
  HoraLacre,
  NumeroLacre,
  Vias,
  Cidade,
  Dia,
  Mes,
  Ano,
};

// One footer row: the item at (line, column) with a font-set word.
struct LinhaRodape {
  int linha;
  int coluna;
  Item item;
  std::uint16_t fonte = 64;
};

// A footer block: its rows, then the city and date rows of the branch that
// IMPRIME_DADOS_CERTIFICADO chooses (1: alternativa; any other value: padrao).
struct BlocoRodape {
  std::span<const LinhaRodape> linhas;
  std::span<const LinhaRodape> data_padrao;
  std::span<const LinhaRodape> data_alternativa;
};

struct ColunasItem {
  int descricao;
  int peso;
  int quantidade;
  int natureza;
};

// One layout of an edition: the first item line (L0), rows per page (R),
// trigger count (K), trigger guard (K'), rebuild count (Kr), closing guard
// (G), the columns, and the footer printed at a page break and at the end.
struct Layout {
  int primeira_linha;
  int linhas_pagina;
  int gatilho;
  int guarda_gatilho;
  int reconstrucao;
  int guarda_fecho;
  ColunasItem item;
  int coluna_observacao;
  BlocoRodape rodape_quebra;
  BlocoRodape rodape_final;
};

enum class Carimbo { PorLinha, UmaVez };
enum class DataReserva { DataEmissao, Hoje };

struct Edicao {
  Layout comestivel;
  Layout nao_comestivel;
  int largura_fatia = 120;
  int largura_enchimento = 120;
  int base_coluna = 0;
  int tag_programa = 0;         // 0: the lot stamp's SELECT carries no tag
  bool tag_no_update = false;   // the tag also after the stamp's UPDATE
  bool tag_no_produto = false;  // the tag also in the product-kind query
  Carimbo carimbo = Carimbo::PorLinha;
  DataReserva data = DataReserva::DataEmissao;
  const char* coluna_placas = "PLACAS";
};

// The statements of an edition, line by line as the edition sends them.
std::vector<std::string> LinhasTipoProduto(const Edicao& edicao);
std::vector<std::string> LinhasCarimbo(const Edicao& edicao);

// "Não há produtos para imprimir!"
const char* SemProdutos();

// Prints `edicao` on Form->RDprint1 and stamps the lots. No product row for
// the current order: the error dialog with OK, then the silent abort, with
// nothing printed or stamped. Database errors pass on after the statement's
// query is freed.
void Imprime(TF_CertificadoInspecao*& Form, const Edicao& edicao);

}  // namespace dual_layout
