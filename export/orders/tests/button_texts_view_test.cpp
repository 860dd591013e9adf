// Every form the host opens, on screen through the desktop view: no button
// a person can see shows its component's name as its text. The exports'
// forms and the dialogs the order detail opens are each made as the host
// makes them, shown, and every control of theirs given its widget (the
// containers out of view fill only when asked), then their buttons read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QStackedWidget>
#include <functional>
#include <string>
#include <vector>

#include "Ostrivel.h"
#include "U_DataModule_Library.h"
#include "U_ImpressaoEtiquetasMensagem.h"
#include "U_MovimentoContratoCambio.h"
#include "U_OrdemCompraDireta.h"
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
#include "U_OrdemVendaExportacaoDetalheInvoiceHistorico.h"
#include "U_OrdemVendaExportacaoDetalheMoverContainer.h"
#include "U_OrdemVendaExportacaoDetalheProduto.h"
#include "U_OrdemVendaLeituraEtiquetas.h"
#include "U_ParametroExportacao.h"
#include "U_RFichaTecnica.h"
#include "ordem_fixture.h"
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
