// The host's certificate forms and its print step. The host builds the
// certificate form (TF_CertificadoInspecao) and the stand-alone form
// (TF_CertificadoInspecaoAvulsa) with their captions, presets, queries and
// report components, prepares the certificate form for a print export, calls
// the export with the address of its form variable, finishes the report and
// writes its outputs.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "U_CertificadoInspecao.h"
#include "U_CertificadoInspecaoAvulsa.h"

namespace host {

class Library;

// The certificate form, owned by `owner`: its report components with the
// design lines (RDprint1 44, RDprint2 50) and the column counts the host
// opens them with (160 and 132; see docs/decisions.md).
TF_CertificadoInspecao* CriaCertificadoInspecao(vcl::TComponent& owner);
// The stand-alone form, owned by `owner`.
TF_CertificadoInspecaoAvulsa* CriaCertificadoInspecaoAvulsa(vcl::TComponent& owner);

// The host's new-page handler of RDprint1: it places nothing.
void RDprint1NewPage(TF_CertificadoInspecao& form, int page);

// One print export of the library: its host form class and report component.
struct PrintExport {
  const char* name;
  const char* form_class;
  const char* component;
};
const std::vector<PrintExport>& PrintExports();
// The print exports and the choices of each form in the words of the print
// step's refusals, as a Markdown section (the user's guide holds it).
void DescribePrintExports(std::ostream& out);

// A print: the export, the loading list (for an export of the stand-alone
// form: the company), the user's choices on the form (component name =
// value; DBGrid2 = the orders to select, by number, comma separated;
// RDprint1.TamanhoQteColunas = a column count; LayoutAlternativo = the
// form's layout choice; on the stand-alone form Item =
// "PRODUCT;WEIGHT;VOLUME;KIND", one typed item row each) and the folder the
// outputs go to (<export>.dump, <export>.preview and the printer output
// <export>.prn, or .pdf for the HP model).
struct PrintRequest {
  std::string export_name;
  int romaneio = 0;
  std::vector<std::pair<std::string, std::string>> choices;
  std::string output_dir;
  // Shows the pages printed (the host's page preview under --view); unset: none.
  std::function<void(const textprint::PageStore& pages, const std::string& title)> preview;
};

// Prepares the form on the host's database handle, calls the export and
// writes the outputs; the silent abort of an edition is dropped (the report
// keeps what was placed), any other error passes on. Reports on `out`.
void Print(Library& library, engine::Connection& handle, const PrintRequest& request,
           std::ostream& out);

// Prepares `form` for a print of the selected orders as the host does
// before calling an export: opens the report on `component`, fills
// NAVIR.CLAUSULA_IN key 0, opens the queries, sets the private fields
// (QuantidadeRodape and PesoRodape: the totals of Q_Relatorio's rows).
void PreparaImpressao(TF_CertificadoInspecao& form, textprint::TRDprint& component);

// Opens the form's loading-list queries on `romaneio` and applies the
// company's print defaults, then the user's choices.
void CarregaRomaneio(TF_CertificadoInspecao& form, int romaneio);
void AplicaEscolhas(TF_CertificadoInspecao& form,
                    const std::vector<std::pair<std::string, std::string>>& choices);

}  // namespace host
