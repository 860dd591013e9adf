// The Belkan and Pendaro transit guides of the certificate form: three
// editions of one procedure on RDprint2, each reached from its own print
// export with the address of the host's form variable.
#pragma once

#include "U_CertificadoInspecao.h"

void ImprimeGuiaTransitoPendaro(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoBelkan(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoBelkanPara(TF_CertificadoInspecao*& Form);
