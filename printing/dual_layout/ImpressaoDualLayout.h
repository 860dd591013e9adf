// The edition procedures of the dual-layout family, each reached from its
// own print export with the address of the host's form variable.
#pragma once

#include "U_CertificadoInspecao.h"

void ImprimeCertificadoSanitarioDunmora(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoDunmora(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioDunmoraIbrumel(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoDunmoraIbrumel(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioDunmoraParul(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoDunmoraParul(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioDunmoraTocavela(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioRiventa(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioSelvora(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoColvado(TF_CertificadoInspecao*& Form);
