// The stand-alone certificate form: storage order of its parts.
#include "U_CertificadoInspecaoAvulsa.h"

#include "U_CertificadoInspecao.h"

TF_CertificadoInspecaoAvulsa::TF_CertificadoInspecaoAvulsa() = default;

// The controls go first: the grid is linked to a data source held in owned_.
TF_CertificadoInspecaoAvulsa::~TF_CertificadoInspecaoAvulsa() { DestroyComponents(); }

std::string TF_CertificadoInspecaoAvulsa::RemoveQuebraLinha(const std::string& Texto) const {
  return RemoveQuebraLinhaTexto(Texto);
}
