// The edition procedures of the dual-layout family, each reached from its
// own print export with the address of the host's form variable.
#pragma once

#include "U_CertificadoInspecao.h"

void ImprimeCertificadoSanitarioDunmora(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoDunmora(TF_CertificadoInspecao*& Form);
