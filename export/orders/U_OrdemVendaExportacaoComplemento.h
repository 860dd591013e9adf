// Unit U_OrdemVendaExportacaoComplemento: TF_OrdemVendaExportacaoComplemento,
// the complement form of the export order detail: three boxes, each with a
// memo on one address text of the order row (importer, notified party,
// consignee), of which one shows at a time. The detail form creates it once
// with its data source on the order row and shows it from the three address
// buttons; the memos edit that row directly, which the order's save writes.
#pragma once

#include <array>

#include "C_Form5.h"
#include "db/data_source.h"
#include "vcl/dbctrls.h"
#include "vcl/stdctrls.h"

class TF_OrdemVendaExportacaoComplemento : public TF_Single_Form5 {
 public:
  // The address texts, in the order of the boxes.
  enum class Endereco { Importador, Notificado, Consignatario };

  // `Ordem` is the detail's data source on the order row; the form does not
  // own it.
  explicit TF_OrdemVendaExportacaoComplemento(db::TDataSource& Ordem);
  const char* ClassName() const override { return "TF_OrdemVendaExportacaoComplemento"; }

  // Hides the other two boxes, aligns the box of `endereco` to the client
  // area, makes the form its height plus 65 pixels and shows it modally.
  void Exibe(Endereco endereco);
  // The box and the memo of `endereco`.
  vcl::TGroupBox* Caixa(Endereco endereco) const { return caixas_[Indice(endereco)]; }
  vcl::TDBMemo* Memo(Endereco endereco) const { return memos_[Indice(endereco)]; }

 private:
  static std::size_t Indice(Endereco e) { return static_cast<std::size_t>(e); }
  std::array<vcl::TGroupBox*, 3> caixas_{};
  std::array<vcl::TDBMemo*, 3> memos_{};
};
