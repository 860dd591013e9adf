// Unit Grades: the one description of a form's grids and the builder that
// makes them, beside the data controls' (Controles.h) and the lookups'
// (Buscas.h). A form lists its grid views as rows: each names its grid and
// the place the grid fills, the view's kind (a table, a banded table or
// the plain data grid), its data source and key, the master view whose
// level it is a detail of with the keys that join them, its columns, its
// summaries and its options. Each column row gives the field, the caption,
// the width, the alignment, the display format and the editor (text,
// upper-case text, pop-up memo, date, number with decimals, check box with
// its stored values, combo with fixed or dataset items, lookup, search
// button, hyperlink), whether it edits and shows, its band and its group.
// CriaGrades makes the rows' grids, views, levels and columns owned by the
// form in row order and hands back the handles; the form takes its members
// from them with Liga, typed. A cell's search is a row of the form's Buscas
// that names the view and the column's field.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/data_source.h"
#include "vcl/component.h"
#include "vcl/cxgrid.h"
#include "vcl/dbgrids.h"
#include "vcl/types.h"

namespace framework {

// The editor of a column.
enum class TipoCelula {
  Texto,       // the field's text
  Maiusculas,  // the text kept in upper case
  Memo,        // the whole text in a pop-up memo (`tamanho` characters at most)
  Data,        // a date, nothing else taken
  Numero,      // a number shown with `decimais` decimals, aligned right
  Check,       // a check box storing `marcado` / `desmarcado`
  Combo,       // a text with a drop-down list: `itens`, or `mostra` of `lista`'s rows
  Lookup,      // the `mostra` text of the `lista` row whose `chave` is the field's value
  Busca,       // a text with a search button (the form's Buscas row names it)
  Link,        // the text as a link that a click starts
};

// One column of a view.
struct ColunaDeGrade {
  const char* campo;
  // The caption; nullptr leaves the field's display label.
  const char* legenda = nullptr;
  TipoCelula tipo = TipoCelula::Texto;
  // The display format (FormatFloat / FormatDateTime); nullptr: the
  // field's text, or the decimals' format of a number.
  const char* formato = nullptr;
  int decimais = 0;
  // Pixels; 0 leaves the view's default.
  int largura = 0;
  // Unset: right for a number, left for the others.
  std::optional<vcl::TAlignment> alinha = std::nullopt;
  // Options.Editing: false makes the cell read-only whatever the view.
  bool edita = true;
  // Properties.ReadOnly: the editor shows the value and takes none.
  bool leitura = false;
  bool visivel = true;
  bool foca = true;
  // The band of a banded view's column.
  int banda = 0;
  // The group index (-1: not grouped).
  int grupo = -1;
  // A changed value posts the record at once.
  bool posta = false;
  // Check box.
  const char* marcado = "1";
  const char* desmarcado = "0";
  // Combo: its items, and whether they are the only texts taken.
  std::vector<const char*> itens = {};
  bool fixa = false;
  // Combo and lookup: the list's rows, the key field and the shown field.
  db::TDataSource* lista = nullptr;
  const char* chave = nullptr;
  const char* mostra = nullptr;
  // Memo: the most characters (0: no limit) and the pop-up's height (0:
  // the pack's).
  int tamanho = 0;
  int altura = 0;
  // The column's name; nullptr: the view's name and the field.
  const char* nome = nullptr;
};

// A summary of a view over a column: in the footer, in the group rows or
// in the groups' footers.
struct SomaDeGrade {
  const char* campo;
  const char* formato;
  vcl::TcxSummaryKind tipo = vcl::TcxSummaryKind::skSum;
  bool rodape = true;
  bool grupo = false;
  bool rodape_grupo = false;
};

enum class TipoVista {
  Tabela,   // TcxGridDBTableView
  Bandas,   // TcxGridDBBandedTableView, under `bandas`
  Simples,  // TDBGrid: the plain data grid, `grade` itself, no view
};

// One view of a grid (or one plain grid).
struct VistaDeGrade {
  // The grid: made by the first row that names it, in `lugar` ("" for the
  // form itself), filling it; nullptr when the form made it already.
  const char* grade;
  const char* lugar;
  // How a grid made by the row sits in its place.
  vcl::TAlign alinha = vcl::TAlign::alClient;
  // The view's component name (ignored for a plain grid).
  const char* nome;
  db::TDataSource* fonte;
  const char* chave = "";
  TipoVista tipo = TipoVista::Tabela;
  // The captions of a banded view's bands, in order.
  std::vector<const char*> bandas = {};
  // The master view (by name) whose level holds this one's, and the keys
  // that join them; nullptr: a top level of the grid.
  const char* mestre = nullptr;
  const char* chave_mestre = nullptr;
  const char* chave_detalhe = nullptr;
  std::vector<ColunaDeGrade> colunas = {};
  std::vector<SomaDeGrade> somas = {};
  // A read-only view: it neither edits, inserts nor deletes, and none of
  // its columns edits.
  bool leitura = false;
  // OptionsData (a plain grid: `edita` false makes it read-only).
  bool edita = true;
  bool insere = true;
  bool exclui = true;
  bool confirma = true;
  bool varios = false;
  bool rodape = false;
  bool ordena = true;
  // The new-item row and its text (nullptr: the pack's).
  bool linha_nova = false;
  const char* texto_linha_nova = nullptr;
  // Group rows always expanded: a collapse does not stay.
  bool expandida = false;
  // OptionsView and OptionsBehavior.
  bool caixa_grupo = true;
  bool largura_auto = false;
  bool enter_avanca = false;
  bool tab_avanca = false;
};

// The views and plain grids CriaGrades made, by name.
class Grades {
 public:
  explicit Grades(vcl::TComponent& dono) : dono_(dono) {}

  // `membro` := the view, grid or plain grid named `nome`, which must be of
  // the member's class; anything else raises EComponentError naming the
  // form and the name.
  template <class T>
  void Liga(T*& membro, std::string_view nome) const {
    membro = vcl::FindRequired<T>(dono_, nome);
  }
  vcl::TcxGridDBTableView* Vista(std::string_view nome) const;
  // The column of view `vista` on `campo`; EComponentError when none is.
  vcl::TcxGridDBColumn* Coluna(std::string_view vista, std::string_view campo) const;

 private:
  vcl::TComponent& dono_;
};

// Makes the rows' grids, views, levels, columns and summaries, owned by
// `dono`, in row order. A place, a grid or a master view that is not there
// raises EComponentError, a summary on a field no column shows raises it
// too, and a name already taken raises the component layer's error.
Grades CriaGrades(vcl::TComponent& dono, const std::vector<VistaDeGrade>& vistas);

}  // namespace framework
