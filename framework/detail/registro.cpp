#include "detail/registro.h"

#include <array>

#include "C_Global_Form5.h"
#include "detail/consulta.h"
#include "vcl/dbgrids.h"
#include "vcl/errors.h"
#include "vcl/stdctrls.h"

namespace framework::detail {

namespace {

void CortaDesde(db::TStrings& sql, int linha) {
  while (sql.Count() > linha) sql.Delete(sql.Count() - 1);
}

// A standard dialog text: its name among the translator's texts and its
// Portuguese, Spanish and English forms ("" uses the Portuguese).
struct TextoDialogo {
  const char* nome;
  const char* portugues;
  const char* espanhol;
  const char* ingles;
};

constexpr std::array<TextoDialogo, 8> kTextosDialogos = {{
    {"SMsgDlgConfirm", "Confirmação", "", "Confirm"},
    {"SMsgDlgError", "Erro", "Error", "Error"},
    {"SMsgDlgInformation", "Informação", "Informacíon", "Information"},
    {"SMsgDlgWarning", "Advertência", "", "Warning"},
    {"SMsgDlgYes", "&Sim", "&Si", "&Yes"},
    {"SMsgDlgNo", "&Não", "&No", "&No"},
    {"SMsgDlgCancel", "Cancela", "Cancela", "Cancel"},
    {"SMsgDlgAbort", "&Aborta", "", "&Abort"},
}};

}  // namespace

Direitos LeDireitos() { return LeDireitos(NovaConsultaBDE); }

Direitos LeDireitos(FabricaConsulta nova) {
  auto q =
      nova({"SELECT NVL(navir.pkg_navir.get_NO_INSERT,0) NO_INSERT, "
            "NVL(navir.pkg_navir.get_NO_UPDATE,0) NO_UPDATE, NVL(navir.pkg_navir.get_NO_DELETE,0) "
            "NO_DELETE from DUAL"});
  q->Open();
  Direitos direitos;
  direitos.NO_Insert = q->FieldByName("NO_INSERT").AsFloat() == 1;
  direitos.NO_Update = q->FieldByName("NO_UPDATE").AsFloat() == 1;
  direitos.NO_Delete = q->FieldByName("NO_DELETE").AsFloat() == 1;
  return direitos;
}

void AtivaDesativaBotoes(const db::TDataSet& tabela, const Direitos& negados,
                         const TBotoesLista& botoes) {
  botoes.Novo->SetEnabled(!negados.NO_Insert);
  const bool tem_linhas = tabela.Active() && !tabela.IsEmpty();
  auto ajusta = [](vcl::TSpeedButton* botao, bool enabled) {
    if (botao->Visible()) botao->SetEnabled(enabled);
  };
  ajusta(botoes.Altera, tem_linhas);
  ajusta(botoes.Imprime, tem_linhas);
  ajusta(botoes.Exclui, tem_linhas && !negados.NO_Delete);
  botoes.Novo1->SetEnabled(botoes.Novo->Enabled());
  botoes.Altera1->SetEnabled(botoes.Altera->Enabled());
  botoes.Exclui1->SetEnabled(botoes.Exclui->Enabled());
  botoes.Imprime1->SetEnabled(botoes.Imprime->Enabled());
}

std::string LinhaOrderBy(std::string_view campo, std::string_view direcao) {
  std::string linha = "ORDER BY \"";
  linha += campo;
  linha += '"';
  linha += direcao;
  return linha;
}

void OrdenaSQLLista(db::TStrings& sql, const std::string& order_by) {
  int linha = 0;
  for (int i = 0; i < sql.Count(); ++i) {
    if (sql[i] == kClausulaOrderBy) linha = i;
  }
  if (linha != 0) CortaDesde(sql, linha);
  if (sql.Text().find(kClausulaWhere) == std::string::npos) sql.Add(kClausulaWhere);
  sql.Add(kClausulaOrderBy);
  sql.Add(order_by);
}

void OrdenaSQLDetalhe(db::TStrings& sql, const std::string& order_by) {
  const int linha = sql.IndexOf(kClausulaOrderBy);
  if (linha > 0) {
    CortaDesde(sql, linha);
  } else {
    sql.Add(kClausulaWhere);
  }
  sql.Add(kClausulaOrderBy);
  sql.Add(order_by);
}

void Reabre(db::TCustomSQLDataSet& query) {
  vcl::ScopedCursor cursor(vcl::crHourGlass);
  query.Close();
  query.Open();
}

db::TCustomSQLDataSet& ConsultaDoGrid(db::TDataSet* dataset, std::string_view grid) {
  auto* query = dynamic_cast<db::TCustomSQLDataSet*>(dataset);
  if (query == nullptr) {
    throw rtl::EDatabaseError("The title sort of " + std::string(grid) +
                              " needs a query behind the grid");
  }
  return *query;
}

void CliqueTituloLista(const vcl::TColumn& column) {
  db::TCustomSQLDataSet& query = ConsultaDoGrid(column.Grid().DataSet(), column.Grid().Name());
  OrdenaSQLLista(query.SQL(), LinhaOrderBy(column.FieldName()));
  Reabre(query);
}

void CliqueTituloDetalhe(const vcl::TColumn& column) {
  db::TCustomSQLDataSet& query = ConsultaDoGrid(column.Grid().DataSet(), column.Grid().Name());
  OrdenaSQLDetalhe(query.SQL(), LinhaOrderBy(column.FieldName()));
  Reabre(query);
}

vcl::TSpeedButton* CriaBotao(vcl::TForm& form, vcl::TToolBar* toolbar, std::string_view name,
                             std::string caption, std::string hint, vcl::TNotifyEvent on_click) {
  auto* botao = vcl::Create<vcl::TSpeedButton>(form, name);
  botao->SetParent(toolbar);
  botao->SetCaption(std::move(caption));
  botao->SetHint(std::move(hint));
  botao->SetShowHint(true);
  botao->OnClick = std::move(on_click);
  return botao;
}

void TeclaEnter(vcl::TCustomForm& form, char32_t& key, bool memo_quebra_linha) {
  if (key != U'\r') return;
  vcl::TWinControl* ativo = form.ActiveControl();
  if (AvancaColunaDaGrade(ativo)) {
    key = 0;
    return;
  }
  if (memo_quebra_linha && dynamic_cast<vcl::TMemo*>(ativo) != nullptr) return;
  key = 0;
  form.SelectNext(ativo, true, true);
}

void AdicionaTextosDialogos(i18n::TsiLang& lang) {
  for (const TextoDialogo& t : kTextosDialogos) {
    lang.AddString(t.nome, {t.portugues, t.espanhol, t.ingles});
  }
}

std::string TextoDoDialogo(std::string_view nome, int idioma) {
  for (const TextoDialogo& t : kTextosDialogos) {
    if (nome != t.nome) continue;
    const char* texto = idioma == 2 ? t.espanhol : idioma == 3 ? t.ingles : t.portugues;
    return *texto != '\0' ? texto : t.portugues;
  }
  return {};
}

int MessageDlgTraduzido(const i18n::TsiLang& lang, const std::string& msg, vcl::TMsgDlgType type,
                        vcl::TMsgDlgButtons buttons) {
  vcl::DialogRequest request = vcl::MessageDlgRequest(msg, type, buttons);
  vcl::TranslateDialog(request,
                       [&lang](std::string_view nome) { return lang.GetTextOrDefault(nome); });
  vcl::UiDriver* driver = vcl::Application().Driver();
  if (driver == nullptr) {
    throw vcl::EUiError(vcl::text::NoDriver("the " + vcl::DialogKindName(request.kind) +
                                            " dialog \"" + request.text + "\""));
  }
  return driver->ShowDialog(request).result;
}

}  // namespace framework::detail
