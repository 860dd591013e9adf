// The stand-alone certificate form: storage order of its parts.
#include "U_CertificadoInspecaoAvulsa.h"

TF_CertificadoInspecaoAvulsa::TF_CertificadoInspecaoAvulsa() = default;

// The controls go first: the grid is linked to a data source held in owned_.
TF_CertificadoInspecaoAvulsa::~TF_CertificadoInspecaoAvulsa() { DestroyComponents(); }
