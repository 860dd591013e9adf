// The certificate form's editions of one procedure without lot stamps: the
// Zantor certificate and the Voltrina guide (one layout each), the Belkan
// and Belkan Para certificates and the Belkan, Belkan Para and Pendaro
// guides. Each is reached from its own print export with the address of the
// host's form variable.
#pragma once

#include "U_CertificadoInspecao.h"

void ImprimeCertificadoSanitarioZantor(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoVoltrina(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioBelkan(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioBelkanPara(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoPendaro(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoBelkan(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoBelkanPara(TF_CertificadoInspecao*& Form);
