// Every form the host opens, made as the host (or the order detail) makes
// it: for the checks over all the forms on screen.
#include "formularios_host.h"

#include "C_FiltroGlobal2.h"
#include "C_PesquisaGlobal5Report.h"
#include "C_PesquisaGlobalXE.h"
#include "Ostrivel.h"
#include "U_AutenticaSenha.h"
#include "U_DataModule_Library.h"
#include "U_Erro.h"
#include "U_ImpressaoEtiquetasMensagem.h"
#include "U_MovimentoContratoCambio.h"
#include "U_NotifyXE.h"
#include "U_OrdemCompraDireta.h"
#include "U_OrdemCompraDiretaDetalhe.h"
#include "U_OrdemCompraDiretaDetalheItem.h"
#include "U_OrdemCompraDiretaDetalheItemDistribuicao.h"
#include "U_OrdemCompraDiretaEnviar.h"
#include "U_OrdemVendaDetalheExigencia.h"
#include "U_OrdemVendaExportacaoComplemento.h"
#include "U_OrdemVendaExportacaoCopia.h"
#include "U_OrdemVendaExportacaoCriterioExpedicaoContainer.h"
#include "U_OrdemVendaExportacaoDetalheContainer.h"
#include "U_OrdemVendaExportacaoDetalheContainerProduto.h"
#include "U_OrdemVendaExportacaoDetalheContraMarca.h"
#include "U_OrdemVendaExportacaoDetalheCopiarContainer.h"
#include "U_OrdemVendaExportacaoDetalheDesconto.h"
#include "U_OrdemVendaExportacaoDetalheDocsAnexos.h"
#include "U_OrdemVendaExportacaoDetalheInvoice.h"
#include "U_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao.h"
#include "U_OrdemVendaExportacaoDetalheInvoiceHistorico.h"
#include "U_OrdemVendaExportacaoDetalheMoverContainer.h"
#include "U_OrdemVendaExportacaoDetalheProduto.h"
#include "U_OrdemVendaExportacaoDocumentos.h"
#include "U_OrdemVendaExportacaoDocumentosEmail.h"
#include "U_OrdemVendaExportacaoTransferenciaEtq.h"
#include "U_OrdemVendaImpressao.h"
#include "U_OrdemVendaLeituraEtiquetas.h"
#include "U_OrdemVendaLocalizaInvoice.h"
#include "U_ParametroExportacao.h"
#include "U_PesquisaGlobal.h"
#include "U_PesquisaGlobal2.h"
#include "U_PesquisaGlobal5.h"
#include "U_Preview.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "U_RExtratoOrdemVenda.h"
#include "U_RFichaTecnica.h"
#include "U_RelatorioExportar.h"
#include "rtl/exceptions.h"

namespace orders::testing {

std::vector<FazFormulario> FormulariosDoHost() {
  // Each form made as the host (or the order detail) makes it, owned by the
  // detail so that the list frees it at the end.
  return {
      [](auto& d) -> vcl::TCustomForm* { return &d.Lista; },
      [](auto& d) -> vcl::TCustomForm* { return &d; },
      [](auto& d) -> vcl::TCustomForm* { return d.dlgInvoice.Get(); },
      [](auto& d) -> vcl::TCustomForm* { return d.dlgContainer.Get(); },
      [](auto& d) -> vcl::TCustomForm* { return d.dlgDesconto.Get(); },
      [](auto& d) -> vcl::TCustomForm* { return d.dlgMoverContainer.Get(); },
      [](auto& d) -> vcl::TCustomForm* { return d.dlgCopiarContainer.Get(); },
      [](auto& d) -> vcl::TCustomForm* { return d.dlgProduto.Get(); },
      [](auto& d) -> vcl::TCustomForm* { return d.dlgComplemento.Get(); },
      [](auto& d) -> vcl::TCustomForm* { return d.dlgDocsAnexos.Get(); },
      [](auto& d) -> vcl::TCustomForm* { return d.dlgCopia.Get(); },
      [](auto& d) -> vcl::TCustomForm* { return d.dlgContraMarca.Get(); },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_OrdemVendaExportacaoDetalheContainerProduto>(d, "",
                                                                           *d.DS_ContainerProduto);
      },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_OrdemVendaExportacaoCriterioExpedicaoContainer>(d, "", *d.DS_Produto);
      },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_OrdemVendaExportacaoDetalheInvoiceHistorico>(d, "", *d.DS_Invoice);
      },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_OrdemVendaDetalheExigencia>(d, "F_OrdemVendaDetalheExigencia");
      },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_ImpressaoEtiquetasMensagem>(d, "");
      },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_OrdemVendaLeituraEtiquetas>(d, "");
      },
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_RFichaTecnica>(d, ""); },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_MovimentoContratoCambio>(d, "F_MovimentoContratoCambio");
      },
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_ParametroExportacao>(d, ""); },
      // The purchase list as the host's export opens it, on the host's
      // connection parameters, and its sending dialog over its suppliers.
      [](auto& d) -> vcl::TCustomForm* {
        auto p = [](const char* nome) {
          return DataModule_Library->Database1->Params().Values(nome);
        };
        auto* lista =
            vcl::Create<TF_OrdemCompraDireta>(d, "F_OrdemCompraDireta", p("SERVER NAME"),
                                              p("USER NAME"), p("PASSWORD"), p("DEFAULT COMPANY"));
        lista->FormShow(lista);
        return lista;
      },
      [](auto& d) -> vcl::TCustomForm* {
        auto* envio = vcl::Create<TF_OrdemCompraDiretaEnviar>(d, "");
        envio->Q_FornecedorGrid->Open();
        return envio;
      },
      // The purchase order's record form and its item form, which the
      // purchase list above made with it.
      [](auto&) -> vcl::TCustomForm* { return F_OrdemCompraDiretaDetalhe.Get(); },
      [](auto&) -> vcl::TCustomForm* {
        return F_OrdemCompraDiretaDetalhe.Get()->F_OrdemCompraDiretaDetalheItem.Get();
      },
      [](auto& d) -> vcl::TCustomForm* {
        auto& item = static_cast<TF_OrdemCompraDiretaDetalheItem&>(
            *F_OrdemCompraDiretaDetalhe.Get()->F_OrdemCompraDiretaDetalheItem.Get());
        return vcl::Create<TF_OrdemCompraDiretaDetalheItemDistribuicao>(d, "", item);
      },
      // The order's print chooser, on the order's reports.
      [](auto& d) -> vcl::TCustomForm* {
        d.Relatorios();
        return vcl::Create<TF_OrdemVendaImpressao>(
            d, "",
            TImpressaoOrdemVenda{
                .Q_Relatorio = d.Q_Relatorio.get(),
                .RB_Relatorio = &d.RB_Relatorio->Report(),
                .ppRep_LayoutB = &d.ppRep_LayoutB->Report(),
                .Q_Produto = d.Q_Produto.get(),
                .IdOrdemVenda = d.Lista.MainTable->FieldByName("ID_ORDEM_VENDA").Value()});
      },
      // The record forms the settings lists make with them.
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_ParametroExportacao>(d, "")->Detalhe.Get();
      },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_MovimentoContratoCambio>(d, "")->Detalhe.Get();
      },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_OrdemVendaDetalheExigencia>(d, "")->Detalhe.Get();
      },
      // The forms the order and its dialogs open on their rows: the
      // documents of order 3401 and their e-mail, the labels' transfer, the
      // invoice's expected expenses, the list's invoice search.
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_OrdemVendaExportacaoDocumentos>(
            d, "", d.Lista.MainTable->FieldByName("ID_ORDEM_VENDA").Value(), *d.Lista.Q_Empresa);
      },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_OrdemVendaExportacaoDocumentosEmail>(d, "", *d.Lista.Q_Empresa);
      },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_OrdemVendaExportacaoTransferenciaEtq>(d, "", *d.Q_EtqOv,
                                                                    d.Q_EtqOv->Database());
      },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao>(
            d, "", *d.dlgInvoice.Get()->DS_DespesasPrevisao,
            d.Lista.MainTable->FieldByName("CODIGO_EMPRESA").AsString());
      },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_OrdemVendaLocalizaInvoice>(d, "", std::string("AB"),
                                                         d.Lista.DBLookupComboBox1->KeyValue());
      },
      // The search and filter dialogs, the preview, the error dialog and the
      // small dialogs of the bases.
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_PesquisaGlobal>(d, ""); },
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_PesquisaGlobal2>(d, ""); },
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_PesquisaGlobal5>(d, ""); },
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_PesquisaGlobalXE>(d, ""); },
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_FiltroGlobal2>(d, ""); },
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_Preview>(d, ""); },
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_Erro>(d, ""); },
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_AutenticaSenha>(d, ""); },
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_NotifyXE>(d, ""); },
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_RelatorioExportar>(d, ""); },
      [](auto& d) -> vcl::TCustomForm* {
        return vcl::Create<TF_ProcessarContabilizacaoInconsistencia>(d, "");
      },
      // Library Ostrivel_2's statement form and its search dialog.
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_RExtratoOrdemVenda>(d, ""); },
      [](auto& d) -> vcl::TCustomForm* { return vcl::Create<TF_PesquisaGlobal5Report>(d, ""); },
  };
}

}  // namespace orders::testing
