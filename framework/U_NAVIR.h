// Unit U_NAVIR: the framework's global routines. Single-value and single-row
// lookups, the next value of a sequence, the server clock, the current
// company and user, the record-changed test, the selection list
// NAVIR.CLAUSULA_IN, the reading of the host's session rows, and a few
// control helpers. Every module form and print edition calls them.
//
// Each database routine creates its own query on "Data_Base", runs one
// statement and frees the query before it returns, whatever happens; none
// opens a transaction. Database errors reach the caller unchanged except
// where a routine says otherwise. Table, column and condition arguments are
// SQL fragments written by the calling code, never text a user typed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Valores.h"
#include "db/dataset.h"
#include "db/params.h"
#include "db/query.h"
#include "rtl/datetime.h"
#include "rtl/variant.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"

// The first column of the first row of "SELECT Campo FROM Tabela WHERE
// Chave = :1" (and "AND (Condicao)" when given), with Valor bound as its
// text; Null when there is no row or the column is null. A Null Valor binds
// an empty text, which matches no row. A condition with params of its own
// (named, not "1") takes their values from `Vinculos`, each bound to the
// param of its name with its own type, so that no value is written into
// the condition's text.
rtl::Variant BuscaValor(std::string_view Tabela, std::string_view Campo, std::string_view Chave,
                        const rtl::Variant& Valor, std::string_view Condicao = "",
                        const framework::Valores& Vinculos = {});
// The same statement (and condition's params) with Valor bound with its own
// type. Nothing when there is no row; otherwise one input-output param per
// column, named after it, holding the column's text (an empty text for a
// null column).
std::unique_ptr<db::TParams> BuscaRegistro(std::string_view Tabela, std::string_view Campos,
                                           std::string_view Chave, const rtl::Variant& Valor,
                                           std::string_view Condicao = "",
                                           const framework::Valores& Vinculos = {});
// Column Campo of the first row of NAVIR.CONFIG_NAVIR, or Null without rows.
rtl::Variant ValorConfiguracao(std::string_view Campo);
// A query on the database "Data_Base" with the statement `sql`, named
// `nome` ("" for none), owned by the caller.
std::unique_ptr<db::TQuery> NovaConsulta(std::string_view nome, const std::string& sql);
// The next value of the sequence; any failure raises "Sequence " + the
// trimmed name + " não existe!" in place of the database's error.
double ProximoSequencial(std::string_view Sequencia);
// The database server's date and time.
rtl::TDateTime DataServidor();
// The session's current company as an Integer.
rtl::Variant EmpresaAtual();
// The database user of the session.
std::string UsuarioBanco();
// The company's name in upper case ("" when there is none); "<Todas>" for
// a code of 0 or less, without a statement.
std::string NomeEmpresa(double CodigoEmpresa);
// The current company's logo, or nothing when there is none or it cannot
// be read (silently).
std::unique_ptr<vcl::TBitmap> LogotipoEmpresa();
// The company of a branch code, or the code itself for a company (the
// branch wins when a code is both); 0 when neither exists.
int EmpresaDaFilial(double CodigoEmpresa);
// The entity's ATIVA flag; 0 when there is no such entity.
int EntidadeAtiva(double IdEntidade);
// Whether the entity of a party (column `Campo`, the party's ID_ENTIDADE,
// of the row of `Tabela` whose `Chave` is `Codigo`) is active; a party
// without entity is not.
bool ParteAtiva(std::string_view Tabela, std::string_view Campo, std::string_view Chave,
                const rtl::Variant& Codigo);
// The warning shown for an inactive party `Parte` ("Importador", "Comag", …).
std::string TextoParteInativa(std::string_view Parte);

// The caption of the warnings the forms show.
inline constexpr const char* kTituloAdvertencia = ".:: Advertência ::.";
// True for 0 and for an active category; a disabled or unknown category
// shows its message box and gives false.
bool CategoriaPedidoAtiva(double SequencialCategoria);
// Empties the list of key Chave of NAVIR.CLAUSULA_IN.
void ApagaClausulaIn(int Chave);
// Adds one entry to the list of key Chave, in NUMERO, DATA or CARACTER by
// the value's type; any other type raises "Tipo de dado inválido!" and
// writes nothing.
void InsereClausulaIn(int Chave, const rtl::Variant& Valor);
// The host's "*BDE*" rows of NAVIR.NAVIR_SESSION in n_value order as lines
// "NAME=value" (the marker removed), deleting the rows it read.
std::string ParametrosSessaoBDE();
// Whether the current record of Consulta shows a change (see the unit).
bool RegistroAlterado(db::TDataSet* Consulta);

// Sets every control under Container (a child's own children first) by its
// kind: plain and data-aware edit boxes are read-only unless Habilita; the
// other edit boxes (memos, masked edits), buttons, speed buttons, radio
// groups, check boxes (data-aware ones too), the grid pack's date edit, the
// data-aware lookup combo box and the grid pack's grid are enabled as
// Habilita; any other control is left as it is.
void HabilitaControles(vcl::TWinControl* Container, bool Habilita);
// Brings Controle into view (the tab sheets on its way become active) and
// gives it the focus when it can take it.
void FocaControle(vcl::TWinControl* Controle);
// The lines of Texto trimmed and joined by one blank.
std::string JuntaLinhas(std::string_view Texto);
// The remote-desktop client's name, else the computer's name, in upper case.
std::string NomeEstacao();
// SeVerdadeiro when Condicao converts to true, else SeFalso.
rtl::Variant IIf(const rtl::Variant& Condicao, const rtl::Variant& SeVerdadeiro,
                 const rtl::Variant& SeFalso);
