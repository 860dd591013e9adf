// What the P-family editions share on RDprint2: the item row with its page
// totals, the footer blocks as tables of rows, the page break, the header
// values (sender, consignee, shipper) and their rules, and the rebuilt
// order selection. The certificates (CertificadosP.cpp) and the guides
// (GuiasP.cpp) drive it; it owns nothing of the host's form.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "U_CertificadoInspecao.h"
#include "rtl/datetime.h"

namespace editions::familia_p {

// What a footer row prints (see PaginaP::TextoItem for each rule).
enum class Item {
  Notas,            // NOTAS of the current row, or the closed note's number
  Serie,            // edSerie
  Peso,             // the page weight total
  Quantidade,       // the page quantity total
  Graus,            // edGrau1 + " " + edGrau2
  PontoEmbarque,    // edtPontoEmbarque under CheckBox2, else PONTO_EMBARQUE
  Remetente,        // edtRemetente under CheckBox2, else the header sender
  Consignatario,    // the header consignee
  Embarcador,       // edtEmbarcador under CheckBox2, else the header shipper
  RemetenteLinha,   // REMETENTE of the current row
  EmbarcadorLinha,  // EMBARCADOR of the current row
  Carimbo,          // "CARIMBO OFICIAL"
  Origem,           // edtEstabelecimentoOrigem under CheckBox2, else the origin or the SIF
  OrigemSeHouver,   // ESTABELECIMENTO_ORIGEM, only when not empty
  MeioTransporte,   // MEIO_TRANSPORTE
  Destino,          // DESTINO
  HoraLacre,        // the time of VexlorDateTimeEdit3
  NumeroLacre,      // NUMERO_LACRE
  LacreSif,         // NUMERO_LACRE + " / S.I.F " + SIF
  Vias,             // edVias "00", always or only above 0 (Regras)
  Cidade,           // CIDADE, when the edition prints the city
  Dia,              // the edition's date "DD"
  Mes,              // its month name
  Ano,              // its year in the row's format
};

// One footer row: the item at (line, column); `largura` right-aligns the
// totals, `formato` is the year's format.
struct LinhaRodape {
  int linha;
  int coluna;
  Item item;
  std::uint16_t fonte = 64;
  int largura = 0;
  const char* formato = nullptr;
};
using Rodape = std::span<const LinhaRodape>;

// A footer printed with one change: the notes text, or one item's column.
struct Variante {
  std::optional<std::string> notas = std::nullopt;
  std::optional<Item> item_movido = std::nullopt;
  int coluna = 0;
};

// The columns of an item row; the quantity is right-aligned in `largura`.
struct ColunasItem {
  int descricao;
  int peso;
  int quantidade;
  int largura_quantidade;
  int natureza;
};

// An edition's footer rules: whether CheckBox2's edits replace the row's
// values, whether edVias prints also at 0, and whether the city prints.
struct Regras {
  bool desdobramento = false;
  bool vias_sempre = true;
  bool cidade = false;
};

// Where sender, shipper and consignee come from (the first row of
// Q_Relatorio unless said): the "CORDAVINA" rule (company 3 and the fixed
// firm text), the override edits of sender and shipper, that of the
// consignee.
struct RegrasCabecalho {
  bool cordavina = false;
  bool edits = false;
  bool edit_consignatario = false;
};

// The certificate page's footer (lines 24 to 34), also the Veldrin guide's
// note-closing block; the Pitocor guide footer (lines 27 to 39), also the
// Veldrin guide's; the PitocorNorte guide's short footer (lines 24 to 34).
extern const Rodape kRodapeCertificado;
extern const Rodape kRodapeGuia;
extern const Rodape kRodapeCurto;

// "CONTINUA...", the text of a page break inside a certificate.
inline constexpr const char* kContinua = "CONTINUA...";

class PaginaP {
 public:
  PaginaP(TF_CertificadoInspecao*& form, Regras regras) : form_(form), regras_(regras) {}

  TF_CertificadoInspecao& Form() { return *form_; }
  db::TQuery& Relatorio() { return *form_->Q_Relatorio; }
  std::string Coluna(const char* nome) { return Relatorio().FieldByName(nome).AsString(); }
  // The trimmed text of the memo.
  std::string MemoAparado() const;

  void Texto(int linha, int coluna, const std::string& texto, std::uint16_t fonte = 64);
  // The current row at `linha`, added to the page totals.
  void ItemLinha(int linha, const ColunasItem& colunas);
  void ImprimeRodape(Rodape rodape, const Variante& variante = {});
  // Starts the next page with zero totals.
  void NovaPagina();

  // Reads the header values from the current (first) row.
  void Cabecalho(RegrasCabecalho regras);

  std::string remetente, consignatario, embarcador;
  rtl::TDateTime data;  // the date the footers print

 private:
  std::optional<std::string> TextoItem(Item item, const LinhaRodape& linha,
                                       const Variante& variante);

  TF_CertificadoInspecao*& form_;
  Regras regras_;
  double peso_ = 0;
  double quantidade_ = 0;
};

// Empties NAVIR.CLAUSULA_IN key 0 and adds the SEQUENCIAL_PEDIDO of every
// order selected in DBGrid2, as a number, leaving Q_Pedidos on the last one.
void RefazSelecao(TF_CertificadoInspecao& form);

// Closes Q_Relatorio, gives it `linhas` line by line and opens it.
void TrocaConsulta(db::TQuery& relatorio, const std::vector<std::string>& linhas);

}  // namespace editions::familia_p
