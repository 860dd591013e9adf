/*
 * Runs the framework's shared routines through the query factory NovaConsultaXE, which is passed
 * as their first argument, so the statements themselves live in framework::detail. The functions
 * only forward and keep no state. Two differ slightly: the logo lookup touches the holder first,
 * and the record-changed test takes no factory.
 */
#include "U_NAVIR7.h"

#include "U_Global_Library.h"
#include "U_NAVIR.h"
#include "detail/rotinas.h"

namespace {

namespace rotinas = framework::detail;
using rotinas::NovaConsultaXE;

}  // namespace

rtl::Variant BuscaValorXE(std::string_view Tabela, std::string_view Campo, std::string_view Chave,
                          const rtl::Variant& Valor, std::string_view Condicao,
                          const framework::Valores& Vinculos) {
  // Tipado binds Valor with its own type instead of as text. With Texto a null column comes back
  // as an empty text, so a caller looking for a missing value has to test for empty as well as for
  // Null.
  return rotinas::BuscaValor(NovaConsultaXE, Tabela, Campo, Chave, Valor, Condicao, Vinculos,
                             rotinas::TVinculo::Tipado, rotinas::TResultado::Texto);
}

std::unique_ptr<db::TParams> BuscaRegistroXE(std::string_view Tabela, std::string_view Campos,
                                             std::string_view Chave, const rtl::Variant& Valor,
                                             std::string_view Condicao,
                                             const framework::Valores& Vinculos) {
  return rotinas::BuscaRegistro(NovaConsultaXE, Tabela, Campos, Chave, Valor, Condicao, Vinculos);
}

rtl::Variant ValorConfiguracaoXE(std::string_view Campo) {
  return rotinas::ValorConfiguracao(NovaConsultaXE, Campo);
}

double ProximoSequencialXE(std::string_view Sequencia) {
  return rotinas::ProximoSequencial(NovaConsultaXE, Sequencia);
}

rtl::TDateTime DataServidorXE() { return rotinas::DataServidor(NovaConsultaXE); }

rtl::Variant EmpresaAtualXE() { return rotinas::EmpresaAtual(NovaConsultaXE); }

std::string UsuarioBancoXE() { return rotinas::UsuarioBanco(NovaConsultaXE); }

std::unique_ptr<vcl::TBitmap> LogotipoEmpresaXE() {
  // The lookup fails silently, but not for want of the holder.
  GlobalLibrary();
  return rotinas::LogotipoEmpresa(NovaConsultaXE);
}

// A TFDQuery is passed as the TDataSet that RegistroAlterado takes, so both generations of forms
// share one test.
bool RegistroAlteradoXE(db::TFDQuery* Consulta) { return RegistroAlterado(Consulta); }

void ApagaClausulaInXE(int Chave) { rotinas::ApagaClausulaIn(NovaConsultaXE, Chave); }

void InsereClausulaInXE(int Chave, const rtl::Variant& Valor) {
  rotinas::InsereClausulaIn(NovaConsultaXE, Chave, Valor, rotinas::TVinculo::Tipado);
}
