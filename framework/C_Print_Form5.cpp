#include "C_Print_Form5.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "C_Form5.h"
#include "C_Global_Form5.h"
#include "U_DataModule_Library.h"
#include "U_Preview.h"
#include "U_RelatorioExportar.h"
#include "db/fields.h"
#include "detail/planilha.h"
#include "os/shell.h"
#include "rtl/numbers.h"
#include "rtl/utf8.h"
#include "vcl/stdctrls.h"

namespace {

using framework::detail::TPlanilha;

// The column width a new sheet starts with, in characters.
constexpr double kLarguraPadrao = 8.43;

// Walks every record of `dataset` from the first, leaving it on the record
// it was on and its controls as they were.
template <typename F>
void PercorreRegistros(db::TDataSet& dataset, F&& f) {
  dataset.DisableControls();
  struct Restaura {
    db::TDataSet& ds;
    std::optional<db::TBookmark> marca;
    ~Restaura() {
      if (marca && ds.BookmarkValid(*marca)) ds.GotoBookmark(*marca);
      ds.EnableControls();
    }
  } restaura{dataset, dataset.IsEmpty() ? std::nullopt
                                        : std::optional<db::TBookmark>(dataset.GetBookmark())};
  int row = 1;
  for (dataset.First(); !dataset.Eof(); dataset.Next()) f(row++);
}

}  // namespace

TF_Print_Form5::TF_Print_Form5() {
  SetCaption("Relatorio");
  SetBorderIcons(vcl::biSystemMenu);
  SetKeyPreview(true);
  PrintDialog1 = vcl::Create<vcl::TPrintDialog>(*this, "PrintDialog1");
  TBarraFerramentas barra = CriaBarraFerramentas(*this);
  Panel_ToolBar = barra.Panel_ToolBar;
  Panel_TopToolBar = barra.Panel_TopToolBar;
  ToolBar1 = barra.ToolBar1;
  Bevel_Panel = barra.Bevel_Panel;
  auto botao = [this](std::string_view name, std::string caption, std::string hint) {
    return NovoBotao(*this, *ToolBar1, name, std::move(caption), std::move(hint), nullptr);
  };
  ToolButton1 = botao("ToolButton1", "", "");
  ToolButton1->SetStyle(vcl::TToolButtonStyle::tbsSeparator);
  B_Visualiza = botao("B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo");
  B_Imprime = botao("B_Imprime", "&Imprime", "Imprimir o relatório");
  B_Exportar = botao("B_Exportar", "E&xportar", "Exportar");
  B_Exportar->SetVisible(false);
  B_Envia = botao("B_Envia", "&Envia", "Enviar E-mail");
  B_Envia->SetVisible(false);
  B_Sair = botao("B_Sair", "&Sair", "Fechar a janela");
  B_Sair->OnClick = [this](vcl::TObject* sender) { B_SairClick(sender); };

  siLang_F_Print_Form5 = vcl::Create<i18n::TsiLang>(*this, "siLang_F_Print_Form5");
  i18n::TsiLang& lang = *siLang_F_Print_Form5;
  lang.AddProperty("", "Caption", {"Relatorio", "Reporte", "Report"});
  lang.AddProperty("B_Visualiza", "Caption", {"&Visualiza", "&Ver", "&View"});
  lang.AddProperty("B_Imprime", "Caption", {"&Imprime", "&Imprime", "&Print"});
  lang.AddProperty("B_Envia", "Caption", {"&Envia", "&Envia", "&Send"});
  lang.AddProperty("B_Sair", "Caption", {"&Sair", "&Salir", "E&xit"});
  lang.AddProperty(
      "B_Visualiza", "Hint",
      {"Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"});
  lang.AddProperty("B_Imprime", "Hint",
                   {"Imprimir o relatório", "Imprimir el informe", "Print the report"});
  lang.AddProperty("B_Envia", "Hint", {"Enviar E-mail", "Enviar E-mail", "Send E-mail"});
  lang.AddProperty("B_Sair", "Hint", {"Fechar a janela", "Cerrar la ventana", "Close the window"});
  if (DataModule_Library != nullptr) {
    lang.SetLangDispatcher(DataModule_Library->siLangDispatcher_Main);
  }

  OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
  OnKeyPress = [this](vcl::TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
  OnShow = [this](vcl::TObject* sender) { FormShow(sender); };
}

void TF_Print_Form5::FormCreate(vcl::TObject*) {
  vcl::Application().ProcessMessages();
  EventoVisualizaFilho = B_Visualiza->OnClick;
  EventoImprimeFilho = B_Imprime->OnClick;
  B_Visualiza->OnClick = [this](vcl::TObject* sender) { Guarda(EventoVisualizaFilho, sender); };
  B_Imprime->OnClick = [this](vcl::TObject* sender) { Guarda(EventoImprimeFilho, sender); };
  BotaoClicado = false;
}

void TF_Print_Form5::Guarda(const vcl::TNotifyEvent& handler, vcl::TObject* Sender) {
  SetActiveControl(nullptr);
  if (BotaoClicado) rtl::Abort();
  BotaoClicado = true;
  struct Libera {
    bool& flag;
    ~Libera() { flag = false; }
  } libera{BotaoClicado};
  if (handler) handler(Sender);
}

void TF_Print_Form5::FormKeyPress(vcl::TObject*, char32_t& Key) { AvancaComEnter(*this, Key); }

void TF_Print_Form5::FormShow(vcl::TObject*) {}
void TF_Print_Form5::B_VisualizaClick(vcl::TObject*) {}
void TF_Print_Form5::B_ImprimeClick(vcl::TObject*) {}
void TF_Print_Form5::B_SairClick(vcl::TObject*) { Close(); }
void TF_Print_Form5::ToolButton6Click(vcl::TObject*) { Close(); }
void TF_Print_Form5::B_ConfiguraClick(vcl::TObject*) { PrintDialog1->Execute(); }

void TF_Print_Form5::Preview(vcl::TObject*, report::TReport& Report) {
  vcl::Owned<TF_Preview> preview = vcl::Make<TF_Preview>();
  preview->Execute(Report);
}

bool TF_Print_Form5::Sobrescreve(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  return vcl::MessageDlg(print_form5::kArquivoExiste, vcl::TMsgDlgType::mtWarning, vcl::mbYesNo) ==
         vcl::mrYes;
}

void TF_Print_Form5::exportar_excel(db::TDataSet& Q_Registro, const std::string& caminho,
                                    int NumeroTotalColunas) {
  if (!Sobrescreve(caminho)) return;
  vcl::ScopedCursor espera(vcl::crHourGlass);
  int colunas = Q_Registro.FieldCount();
  if (NumeroTotalColunas > 0 && NumeroTotalColunas < colunas) colunas = NumeroTotalColunas;
  TPlanilha planilha(caminho);
  planilha.AddSheet("");
  std::vector<double> larguras(static_cast<size_t>(colunas), kLarguraPadrao);
  auto alarga = [&](int col, const std::string& texto, int folga) {
    double largura = static_cast<double>(rtl::Utf8Length(texto) + folga);
    if (larguras[col] < largura) larguras[col] = largura;
  };
  for (int c = 0; c < colunas; ++c) {
    std::string nome = Q_Registro.Fields(c).DisplayName();
    planilha.WriteText(0, c, nome);
    alarga(c, nome, 3);
  }
  PercorreRegistros(Q_Registro, [&](int row) {
    for (int c = 0; c < colunas; ++c) {
      db::TField& field = Q_Registro.Fields(c);
      if (field.IsNull()) continue;
      std::string texto = field.Value().AsString();
      if (std::optional<double> numero = rtl::TryStrToFloat(texto)) {
        planilha.WriteNumber(row, c, *numero);
      } else if (std::optional<rtl::TDateTime> data = rtl::TryStrToDateTime(texto)) {
        planilha.WriteDateTime(row, c, *data);
      } else {
        planilha.WriteText(row, c, texto);
      }
      alarga(c, texto, 5);
    }
  });
  for (int c = 0; c < colunas; ++c) {
    if (larguras[c] != kLarguraPadrao) planilha.SetColumnWidth(c, larguras[c]);
  }
  planilha.Save();
  vcl::ShowMessage(print_form5::kExportadoComSucesso);
}

void TF_Print_Form5::exportar_excel2(db::TDataSet& Q_Registro, const std::string& caminho) {
  try {
    TPlanilha planilha(caminho);
    planilha.AddSheet("Relatório");
    const int colunas = Q_Registro.FieldCount();
    for (int c = 0; c < colunas; ++c) planilha.WriteText(0, c, Q_Registro.Fields(c).DisplayName());
    PercorreRegistros(Q_Registro, [&](int row) {
      for (int c = 0; c < colunas; ++c) {
        db::TField& field = Q_Registro.Fields(c);
        switch (field.DataType()) {
          case db::ftFloat:
          case db::ftCurrency:
          case db::ftBCD:
          case db::ftFMTBcd:
          case db::ftSmallint:
          case db::ftShortint:
          case db::ftWord:
          case db::ftInteger:
            // An empty cell for a null number, not a zero that was never there.
            if (!field.IsNull()) planilha.WriteNumber(row, c, field.AsFloat());
            break;
          case db::ftDate:
          case db::ftDateTime:
          case db::ftTimeStamp:
            if (!field.IsNull()) planilha.WriteDateTime(row, c, rtl::TDateTime(field.AsDateTime()));
            break;
          default:
            planilha.WriteText(row, c, field.DisplayText());
        }
      }
    });
    // A second, empty sheet, as the writer's workbook always had one.
    planilha.AddSheet("");
    planilha.Save();
  } catch (const std::exception&) {
    vcl::MessageDlg(print_form5::kErroGerarArquivo, vcl::TMsgDlgType::mtInformation,
                    {vcl::TMsgDlgBtn::mbOK});
    return;
  }
  if (vcl::Application().MessageBox(print_form5::kExportacaoConcluida,
                                    print_form5::kProcessoConcluido,
                                    vcl::MB_YESNO | vcl::MB_ICONQUESTION) == vcl::IDYES) {
    AbrePlanilha(caminho);
  }
}

void TF_Print_Form5::AbrePlanilha(const std::string& Arquivo) {
  if (os::ShellOpen(Arquivo)) return;
  vcl::Application().MessageBox(print_form5::kSemPlanilha, print_form5::kAdvertencia,
                                vcl::MB_ICONWARNING);
}

void TF_Print_Form5::exportar_pdf(report::TReport& ppRelatorio, const std::string& caminho) {
  if (!Sobrescreve(caminho)) return;
  ppRelatorio.SetDeviceType("PDFFile");
  ppRelatorio.SetTextFileName(caminho);
  ppRelatorio.SetShowPrintDialog(false);
  ppRelatorio.Print();
  vcl::MessageDlg(print_form5::kExportadoComSucesso, vcl::TMsgDlgType::mtInformation,
                  {vcl::TMsgDlgBtn::mbOK});
}

void TF_Print_Form5::exportar_relatorio(db::TDataSet& Q_Registro, report::TReport& ppRelatorio,
                                        int NumeroTotalColunas) {
  vcl::Owned<TF_RelatorioExportar> dialogo = vcl::Make<TF_RelatorioExportar>();
  dialogo->Q_Registro = &Q_Registro;
  dialogo->ppRelatorio = &ppRelatorio;
  dialogo->NumeroTotalColunas = NumeroTotalColunas;
  dialogo->ShowModal();
}
