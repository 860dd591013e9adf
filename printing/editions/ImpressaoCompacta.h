// The edition procedures of the compact family, each reached from its own
// print export with the address of the host's form variable.
#pragma once

#include "U_CertificadoInspecao.h"

void ImprimeCertificadoSanitarioTessar(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioQuelmar(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioOrimbu(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioTQDBeef(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioKVRAlimentos(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoTessar(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoSilvekVessaltina(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoQuelmar(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoTQDBeef(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoKVRAlimentos(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoSilvek(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoOrimbu(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoParul(TF_CertificadoInspecao*& Form);
