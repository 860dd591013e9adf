// Unit U_CertificadoInspecaoAvulsa: TF_CertificadoInspecaoAvulsa, the host's
// stand-alone certificate form as its two editions see it: plain edits for
// the values a loading list would give, the typed item rows and the report
// component. The host creates the form and its components; the editions read
// them and place texts on RDprint1. Like the certificate form it holds no
// module-wide state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "C_Print_Form5.h"
#include "db/data_source.h"
#include "db/query.h"
#include "textprint/rdprint.h"
#include "vcl/cxeditors.h"
#include "vcl/dbgrids.h"
#include "vcl/stdctrls.h"

class TF_CertificadoInspecaoAvulsa : public TF_Print_Form5 {
 public:
  TF_CertificadoInspecaoAvulsa();
  ~TF_CertificadoInspecaoAvulsa() override;
  const char* ClassName() const override { return "TF_CertificadoInspecaoAvulsa"; }

  // The certificate form's line-break routine (RemoveQuebraLinhaTexto).
  std::string RemoveQuebraLinha(const std::string& Texto) const;

  vcl::TEdit* Edit1 = nullptr;   // "Marca ou Letreiro:"
  vcl::TEdit* Edit2 = nullptr;   // "Consignatário:"
  vcl::TEdit* Edit3 = nullptr;   // "Meio de Transporte:"
  vcl::TEdit* Edit4 = nullptr;   // "Destino:"
  vcl::TEdit* Edit5 = nullptr;   // "Hora de Lacração do veículo:"
  vcl::TEdit* Edit6 = nullptr;   // "Nº dop Lacre:"
  vcl::TEdit* Edit7 = nullptr;   // "Quantidade de via(s):"
  vcl::TEdit* Edit8 = nullptr;   // "Nota Fiscal Nº "
  vcl::TEdit* Edit9 = nullptr;   // "Série"
  vcl::TEdit* Edit10 = nullptr;  // "Graus"
  vcl::TEdit* Edit11 = nullptr;  // "Graus" (unit)
  vcl::TEdit* Edit12 = nullptr;  // "Ponto de Embarque:"
  vcl::TEdit* Edit13 = nullptr;  // "Remetente:"
  vcl::TEdit* Edit14 = nullptr;  // "Estabelecimento de Origem:"
  vcl::TEdit* Edit15 = nullptr;  // "Embarcador:"
  vcl::TButton* B_Consignatario = nullptr;
  vcl::TMemo* Memo1 = nullptr;
  vcl::TDBGrid* DBGrid1 = nullptr;
  vcl::TButton* B_Adiciona = nullptr;
  vcl::TButton* B_Altera = nullptr;
  vcl::TButton* B_Exclui = nullptr;
  vcl::TcxRadioGroup* VexlorRadioGroup1 = nullptr;

  db::TQuery* Q_Certificado_Avulsa = nullptr;
  db::TUpdateSQL* UpdateSQL1 = nullptr;
  db::TDataSource* DS_Certificado_Avulsa = nullptr;
  db::TQuery* Q_Empresa = nullptr;
  textprint::TRDprint* RDprint1 = nullptr;

  // Storage of the queries, data source and report component.
  template <typename T>
  T* Own(std::unique_ptr<T> object) {
    T* raw = object.get();
    owned_.push_back(std::shared_ptr<void>(std::move(object)));
    return raw;
  }

 private:
  std::vector<std::shared_ptr<void>> owned_;
};
