// The Veldrin editions of the stand-alone certificate form: a sanitary
// certificate and a transit guide of the rows and header data the user typed
// on TF_CertificadoInspecaoAvulsa. Each is reached from its own print export
// with the address of the host's form variable, writes on the form's
// RDprint1 (which the host opened) and runs no SQL of its own beyond reading
// the form's open queries.
#pragma once

#include "U_CertificadoInspecaoAvulsa.h"

void ImprimeCertificadoSanitarioAvulsoVeldrin(TF_CertificadoInspecaoAvulsa*& Form);
void ImprimeGuiaTransitoAvulsoVeldrin(TF_CertificadoInspecaoAvulsa*& Form);
