// Unit Controles: the one description of a record form's data controls and
// the builder that makes them. A form lists its controls as rows (a table
// beside its constructor): each row names the control, its kind, its field,
// the caption of the label beside it, the description field shown next to
// it and its place (the parent control, by name). CriaControles makes the
// rows' controls owned by the form in row order (so component order and tab
// order are the table's), places them, binds them through vcl::CreateBound
// and hands back the handles; the form then takes its members from them
// with Liga, typed, so that a misspelt name fails when the form is created,
// with the name in the message. The code-field lookups beside these
// controls are described the same way (Buscas.h).
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/data_source.h"
#include "db/dataset.h"
#include "vcl/component.h"
#include "vcl/controls.h"
#include "vcl/stdctrls.h"

namespace framework {

// The kinds of data control. Every kind but the check boxes and the radio
// groups gets a label "lb" + name with the row's caption (when it has one);
// those carry the caption themselves.
enum class TipoControle {
  Edit,       // TDBEdit
  UpperEdit,  // TDBEdit that keeps its text in upper case
  Memo,       // TDBMemo, `tamanho` characters at most when set
  Spin,       // TcxDBSpinEdit
  Date,       // TcxDBDateEdit
  Number,     // TDBEdit whose field FormataNumeros gives `decimais` decimals
  NumEdit,    // TDBNumEdit (numeric keys only) with `decimais` decimals
  Check,      // TDBCheckBox storing `marcado` / `desmarcado`
  CxCheck,    // TcxDBCheckBox, the same
  Lookup,     // TDBLookupComboBox over list source `lista` (`chave`, `mostra`)
  Combo,      // TDBComboBox: the field's text, its items filled by the form
  Radio,      // TDBRadioGroup: `itens` (caption and stored value), `colunas`
  CxRadio,    // TcxDBRadioGroup, the same
  Text,       // TDBText: a field shown, not edited
};

// One item of a radio group: its caption and the value it stores.
struct ItemRadio {
  const char* legenda;
  const char* valor;
};

// One data control of a form.
struct Controle {
  // The parent control, by name (a panel, tab sheet or group box made
  // before the rows); "" for the form itself.
  const char* lugar;
  TipoControle tipo;
  // The component name, as the form's design names it.
  const char* nome;
  const char* campo;
  // The caption of the label beside the control, or of the box or group.
  const char* legenda = "";
  // A field shown beside the control in a TDBText named "dt" + name.
  const char* descricao = nullptr;
  // The data source, by name, when it is not the form's own.
  const char* fonte = nullptr;
  int tamanho = 0;
  const char* marcado = "1";
  const char* desmarcado = "0";
  const char* lista = nullptr;
  const char* chave = nullptr;
  const char* mostra = nullptr;
  int decimais = 0;
  std::vector<ItemRadio> itens = {};
  int colunas = 1;
};

// The named data sources (and list sources) rows may name.
using Fontes = std::map<std::string, db::TDataSource*, std::less<>>;

// The controls CriaControles made, by name.
class Controles {
 public:
  Controles(vcl::TComponent& dono, std::span<const Controle> linhas);

  // `membro` := the control named `nome` (made by the rows or before them),
  // which must be of the member's class; anything else raises
  // EComponentError naming the form and the name.
  template <class T>
  void Liga(T*& membro, std::string_view nome) const {
    membro = vcl::FindRequired<T>(dono_, nome);
  }
  template <class T>
  T* Obtem(std::string_view nome) const {
    return vcl::FindRequired<T>(dono_, nome);
  }
  // The label beside control `nome`.
  vcl::TLabel* Legenda(std::string_view nome) const;
  // Gives the fields of the Number rows bound to `dados` their decimals
  // (",0.00" for two); run from the dataset's after-open.
  void FormataNumeros(db::TDataSet& dados) const;

 private:
  struct Numero {
    std::string nome;
    std::string campo;
    int decimais;
  };
  vcl::TComponent& dono_;
  std::vector<Numero> numeros_;
};

// Makes, places and binds the rows' controls, owned by `dono`, bound to
// `fonte` unless a row names one of `fontes`. A place or a source that is
// not there raises EComponentError, and a name already taken raises the
// component layer's error, before any later row is made.
Controles CriaControles(vcl::TComponent& dono, db::TDataSource* fonte,
                        std::span<const Controle> linhas, const Fontes& fontes = {});

// The display format of a number with `decimais` decimals and thousands
// separators: ",0" for none, ",0.00" for two.
std::string FormatoNumero(int decimais);

}  // namespace framework
