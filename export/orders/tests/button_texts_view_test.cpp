// Every form the host opens, on screen through the desktop view: no button
// a person can see shows its component's name as its text. The exports'
// forms, the dialogs the order detail opens, the record forms the lists
// make, the forms opened on the order's rows (given them from the demo
// database, as the order gives them), the search and filter dialogs, the
// preview, the bases' small dialogs and library Ostrivel_2's statement form
// are each made as the host makes them, shown, and every control of theirs
// given its widget (the containers out of view fill only when asked), then
// their buttons read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QStackedWidget>
#include <functional>
#include <string>
#include <vector>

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
#include "ordem_fixture.h"
#include "person.h"
#include "rtl/exceptions.h"
#include "view/view.h"

namespace orders::testing {
namespace {

// Whether `button` shows in its window once its tab sheet (or any page of a
// stacked widget above it) is picked: neither it nor a container above it
// hidden.
bool OnShow(QWidget* button) {
  for (QWidget* w = button; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
    if (w->isHidden() && qobject_cast<QStackedWidget*>(w->parentWidget()) == nullptr) return false;
  }
  return true;
}

// The buttons on show in `form`'s window whose text is their component's
// name, as "form.button".
std::vector<std::string> NamedButtons(vcl::TCustomForm& form) {
  view::FormWindow window(form, [](vcl::UiAction) {});
  window.Show();
  for (int i = 0; i < form.ComponentCount(); ++i) {
    const std::string& name = form.Components(i)->Name();
    if (!name.empty()) window.WidgetNamed(name);
  }
  window.Sync();
  QApplication::processEvents();
  std::vector<std::string> out;
  for (auto* button : window.Window()->findChildren<QAbstractButton*>()) {
    const QString text = QString(button->text()).remove('&');
    if (OnShow(button) && !text.isEmpty() && text == button->objectName())
      out.push_back(form.ClassName() + std::string(".") + text.toStdString());
  }
  view::testing::Person::Shot(window.Window(), form.ClassName());
  window.Window()->hide();
  return out;
}

using ButtonTextsViewTest = OrdemTest;

TEST_F(ButtonTextsViewTest, NoButtonOfAnyFormShowsItsComponentName) {
  using Make = std::function<vcl::TCustomForm*(TF_OrdemVendaExportacaoDetalhe&)>;
  // Each form made as the host (or the order detail) makes it, owned by the
  // detail so that the list frees it at the end.
  const std::vector<Make> forms = {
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
  // Database1 as the host hands it over (the purchase list connects with it).
  ostrivel::testing::EscreveParametrosDoHost(*host);
  Ostrivel::DBSync(nullptr, host.get(), nullptr);
  std::vector<std::string> named;
  int seen = 0;
  Abre(3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    for (size_t i = 0; i < forms.size(); ++i) {
      try {
        vcl::TCustomForm* form = forms[i](d);
        ASSERT_NE(form, nullptr) << "form " << i;
        for (const std::string& name : NamedButtons(*form)) named.push_back(name);
        ++seen;
      } catch (const rtl::Exception& e) {
        ADD_FAILURE() << "form " << i << ": " << e.Message();
      }
    }
  });
  EXPECT_EQ(seen, static_cast<int>(forms.size()));
  EXPECT_EQ(named, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
