// Unit U_NAVIR7: the global routines of U_NAVIR for the second-generation
// forms, on Global_Library's DBXConnection. Each equals its namesake in
// statement, parameters, result and failure text, runs through its own
// query freed before it returns, and raises the holder's error while
// Global_Library does not exist. Where a twin differs, it says so.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Valores.h"
#include "db/firedac.h"
#include "db/params.h"
#include "rtl/datetime.h"
#include "rtl/variant.h"
#include "vcl/graphics.h"

// The key bound with its own type; the first column's text (Null only when
// there is no row).
rtl::Variant BuscaValorXE(std::string_view Tabela, std::string_view Campo, std::string_view Chave,
                          const rtl::Variant& Valor, std::string_view Condicao = "",
                          const framework::Valores& Vinculos = {});
std::unique_ptr<db::TParams> BuscaRegistroXE(std::string_view Tabela, std::string_view Campos,
                                             std::string_view Chave, const rtl::Variant& Valor,
                                             std::string_view Condicao = "",
                                             const framework::Valores& Vinculos = {});
rtl::Variant ValorConfiguracaoXE(std::string_view Campo);
double ProximoSequencialXE(std::string_view Sequencia);
rtl::TDateTime DataServidorXE();
rtl::Variant EmpresaAtualXE();
std::string UsuarioBancoXE();
std::unique_ptr<vcl::TBitmap> LogotipoEmpresaXE();
bool RegistroAlteradoXE(db::TFDQuery* Consulta);
void ApagaClausulaInXE(int Chave);
// The value bound with its own type (a date as a date).
void InsereClausulaInXE(int Chave, const rtl::Variant& Valor);
