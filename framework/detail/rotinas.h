// The database routines that U_NAVIR and its second-generation twin U_NAVIR7
// share: the same statements, parameters, results and failure texts, run
// through a query the caller's factory makes on its connection and freed
// before the routine returns. Where the twins differ, an argument says how.
// Private to the framework.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "Valores.h"
#include "db/params.h"
#include "db/sql_dataset.h"
#include "detail/consulta.h"
#include "rtl/datetime.h"
#include "rtl/variant.h"
#include "vcl/graphics.h"

namespace framework::detail {

// How a key or a value is bound: as its text, or with its own type.
enum class TVinculo { Texto, Tipado };
// What BuscaValor returns of the first column: its value, or its text.
enum class TResultado { Valor, Texto };

// `vinculos`: the values of the condition's own params, each bound by name
// with its own type.
rtl::Variant BuscaValor(FabricaConsulta nova, std::string_view Tabela, std::string_view Campo,
                        std::string_view Chave, const rtl::Variant& Valor,
                        std::string_view Condicao, const Valores& vinculos, TVinculo chave,
                        TResultado resultado);
std::unique_ptr<db::TParams> BuscaRegistro(FabricaConsulta nova, std::string_view Tabela,
                                           std::string_view Campos, std::string_view Chave,
                                           const rtl::Variant& Valor, std::string_view Condicao,
                                           const Valores& vinculos);
rtl::Variant ValorConfiguracao(FabricaConsulta nova, std::string_view Campo);
double ProximoSequencial(FabricaConsulta nova, std::string_view Sequencia);
rtl::TDateTime DataServidor(FabricaConsulta nova);
rtl::Variant EmpresaAtual(FabricaConsulta nova);
std::string UsuarioBanco(FabricaConsulta nova);
std::unique_ptr<vcl::TBitmap> LogotipoEmpresa(FabricaConsulta nova);
void ApagaClausulaIn(FabricaConsulta nova, int Chave);
void InsereClausulaIn(FabricaConsulta nova, int Chave, const rtl::Variant& Valor, TVinculo dados);

}  // namespace framework::detail
