// The certificate form's shared routines: the "DIVERSOS" decision and the
// line-break remover of observation slices.
#include "U_CertificadoInspecao.h"

#include "U_NAVIR.h"
#include "rtl/text.h"
#include "rtl/utf8.h"

TF_CertificadoInspecao::TF_CertificadoInspecao() = default;

// The controls go first: they are linked to the data sources and queries
// held in owned_.
TF_CertificadoInspecao::~TF_CertificadoInspecao() { DestroyComponents(); }

void TF_CertificadoInspecao::VerificaDiversos() {
  const rtl::Variant metodo = ValorConfiguracao("calculo_faturamento");
  if (!metodo.IsNull() && metodo.AsString() == "METODO_C") {
    PrimeiroConsignatario = UltimoConsignatario;
    PrimeiroDestino = UltimoDestino;
  }
  ConsignatarioAtual = Q_Relatorio->FieldByName("CONSIGNATARIO").AsString();
  DestinoAtual = Q_Relatorio->FieldByName("DESTINO").AsString();
  if (DiversosVerificado) return;
  Diversos = PrimeiroConsignatario != ConsignatarioAtual && PrimeiroDestino != DestinoAtual &&
             QuantidadePedidos > 1;
  DiversosVerificado = true;
}

std::string RemoveQuebraLinhaTexto(const std::string& Texto) {
  const std::size_t n = rtl::Utf8Length(rtl::Trim(Texto));
  std::string resultado = Texto;
  std::size_t caracter = 0;  // characters started so far
  for (std::size_t i = 0; i < resultado.size(); ++i) {
    const auto c = static_cast<unsigned char>(resultado[i]);
    if ((c & 0xC0) != 0x80 && caracter++ == n) break;  // past the n-th character
    if (c == 13 || c == 10) resultado[i] = ' ';
  }
  return resultado;
}

std::string TF_CertificadoInspecao::RemoveQuebraLinha(const std::string& Texto) const {
  return RemoveQuebraLinhaTexto(Texto);
}
