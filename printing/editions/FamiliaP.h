// The P family of editions: three sanitary certificates (Pitocor,
// PitocorNorte, Veldrin) and three transit guides (Pitocor, PitocorNorte,
// Veldrin), printed on the host form's RDprint2. Each is reached from its
// own print export with the address of the host's form variable.
//
// The certificates share one certificate page (item area on lines 11 to 22,
// footer on 24 to 34) and the guides one set of header rules, item row and
// footer; each edition is a description of how it differs, run by one
// procedure per kind. The editions that read the items per invoice note
// replace the statement of Q_Relatorio and leave it so after the print.
#pragma once

#include <string>
#include <vector>

#include "U_CertificadoInspecao.h"

void ImprimeCertificadoSanitarioPitocor(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioPitocorNorte(TF_CertificadoInspecao*& Form);
void ImprimeCertificadoSanitarioVeldrin(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoPitocor(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoPitocorNorte(TF_CertificadoInspecao*& Form);
void ImprimeGuiaTransitoVeldrin(TF_CertificadoInspecao*& Form);

// Closes `Q_Relatorio`, clears its statement, adds the guide statement as
// one line and opens it.
void AbreConsultaGuiaPitocor(db::TQuery*& Q_Relatorio);

namespace editions {

// The statements of the family, all built from one description so that they
// cannot drift apart:
//   Guia: the guide statement, one row per product of the selected orders,
//     NOTAS the first and the last note ("a" between them);
//   Veldrin: one row per product and invoice note, NOTAS the note's number,
//     ordered by note;
//   VeldrinObservacao: Veldrin with the order's certificate observation and
//     the row count of the row's note (QTDE_ITEM_NOTA).
enum class ConsultaP { Guia, Veldrin, VeldrinObservacao };

// The statement line by line, as the Veldrin editions add it.
std::vector<std::string> LinhasConsultaP(ConsultaP consulta);
// The statement as one line, as AbreConsultaGuiaPitocor adds it.
std::string ConsultaGuiaPitocor();

}  // namespace editions
