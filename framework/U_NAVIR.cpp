#include "U_NAVIR.h"

#include <vector>

#include "detail/consulta.h"
#include "detail/rotinas.h"
#include "os/system.h"
#include "rtl/exceptions.h"
#include "rtl/string_list.h"
#include "rtl/text.h"
#include "vcl/comctrls.h"
#include "vcl/cxeditors.h"
#include "vcl/cxgrid.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

using framework::detail::NovaConsulta;

namespace {

namespace rotinas = framework::detail;
using rotinas::NovaConsultaBDE;

}  // namespace

rtl::Variant BuscaValor(std::string_view Tabela, std::string_view Campo, std::string_view Chave,
                        const rtl::Variant& Valor, std::string_view Condicao,
                        const framework::Valores& Vinculos) {
  return rotinas::BuscaValor(NovaConsultaBDE, Tabela, Campo, Chave, Valor, Condicao, Vinculos,
                             rotinas::TVinculo::Texto, rotinas::TResultado::Valor);
}

std::unique_ptr<db::TParams> BuscaRegistro(std::string_view Tabela, std::string_view Campos,
                                           std::string_view Chave, const rtl::Variant& Valor,
                                           std::string_view Condicao,
                                           const framework::Valores& Vinculos) {
  return rotinas::BuscaRegistro(NovaConsultaBDE, Tabela, Campos, Chave, Valor, Condicao, Vinculos);
}

rtl::Variant ValorConfiguracao(std::string_view Campo) {
  return rotinas::ValorConfiguracao(NovaConsultaBDE, Campo);
}

std::unique_ptr<db::TQuery> NovaConsulta(std::string_view nome, const std::string& sql) {
  auto q = std::make_unique<db::TQuery>();
  if (!nome.empty()) q->SetName(std::string(nome));
  q->SetDatabaseName("Data_Base");
  q->SQL().SetText(sql);
  return q;
}

double ProximoSequencial(std::string_view Sequencia) {
  return rotinas::ProximoSequencial(NovaConsultaBDE, Sequencia);
}

rtl::TDateTime DataServidor() { return rotinas::DataServidor(NovaConsultaBDE); }

rtl::Variant EmpresaAtual() { return rotinas::EmpresaAtual(NovaConsultaBDE); }

std::string UsuarioBanco() { return rotinas::UsuarioBanco(NovaConsultaBDE); }

std::unique_ptr<vcl::TBitmap> LogotipoEmpresa() {
  return rotinas::LogotipoEmpresa(NovaConsultaBDE);
}

void ApagaClausulaIn(int Chave) { rotinas::ApagaClausulaIn(NovaConsultaBDE, Chave); }

void InsereClausulaIn(int Chave, const rtl::Variant& Valor) {
  rotinas::InsereClausulaIn(NovaConsultaBDE, Chave, Valor, rotinas::TVinculo::Texto);
}

std::string NomeEmpresa(double CodigoEmpresa) {
  if (CodigoEmpresa <= 0) return "<Todas>";
  auto q = NovaConsulta(
      {"select RAZAO_SOCIAL NOME from NAVIR_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
  q->ParamByName("empresa").SetAsFloat(CodigoEmpresa);
  q->Open();
  return rtl::UpperCase(q->FieldByName("NOME").AsString());
}

int EmpresaDaFilial(double CodigoEmpresa) {
  auto q = NovaConsulta(
      {"select codigo_empresa from (",
       "select codigo_empresa from NAVIR_FIS.FILIAL where codigo_empresa_filial = :codigo_empresa",
       "union all",
       "select codigo_empresa from NAVIR_FIS.EMPRESA where codigo_empresa = :codigo_empresa",
       ") where rownum = 1"});
  q->ParamByName("codigo_empresa").SetAsFloat(CodigoEmpresa);
  q->Open();
  if (q->IsEmpty()) return 0;
  return static_cast<int>(q->FieldByName("codigo_empresa").AsInteger());
}

int EntidadeAtiva(double IdEntidade) {
  auto q = NovaConsulta({"select ativa from NAVIR_VEN.ENTIDADE where id_entidade = :id_entidade"});
  q->ParamByName("id_entidade").SetAsFloat(IdEntidade);
  q->Open();
  if (q->IsEmpty()) return 0;
  return static_cast<int>(q->FieldByName("ativa").AsInteger());
}

bool ParteAtiva(std::string_view Tabela, std::string_view Campo, std::string_view Chave,
                const rtl::Variant& Codigo) {
  const rtl::Variant entidade = BuscaValor(Tabela, Campo, Chave, Codigo);
  return !entidade.IsNull() && EntidadeAtiva(entidade.AsDouble()) == 1;
}

std::string TextoParteInativa(std::string_view Parte) {
  return "Atenção! Esse " + std::string(Parte) +
         " encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";
}

bool CategoriaPedidoAtiva(double SequencialCategoria) {
  if (SequencialCategoria == 0) return true;
  auto q = NovaConsulta({"select Ativa from NAVIR_VEN.CATEGORIA_PEDIDO",
                         "where sequencial_categoria_pedido = :sequencial_categoria_pedido"});
  q->ParamByName("sequencial_categoria_pedido").SetAsFloat(SequencialCategoria);
  q->Open();
  if (q->IsEmpty()) {
    vcl::Application().MessageBox("Categoria não cadastrada!", "Atenção", vcl::MB_ICONWARNING);
    return false;
  }
  if (q->FieldByName("Ativa").AsInteger() == 0) {
    vcl::Application().MessageBox("Atenção! Esta categoria está desativada!", "Atenção",
                                  vcl::MB_ICONERROR);
    return false;
  }
  return true;
}

std::string ParametrosSessaoBDE() {
  rtl::TStringList linhas;
  {
    auto q = NovaConsulta(
        {"select * from navir.navir_session where name like '*BDE*%' order by n_value"});
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
      linhas.Add(rtl::StringReplace(q->FieldByName("name").AsString(), "*BDE*", "",
                                    rtl::ReplaceFlags::ReplaceAll) +
                 "=" + q->FieldByName("c_value").AsString());
    }
  }
  auto apaga = NovaConsulta({"delete navir.navir_session where name like '*BDE*%'"});
  apaga->ExecSQL();
  return linhas.Text();
}

bool RegistroAlterado(db::TDataSet* Consulta) {
  if (Consulta == nullptr || !Consulta->Active() || Consulta->IsEmpty()) return false;
  for (int i = 0; i < Consulta->FieldCount(); ++i) {
    db::TField& field = Consulta->Fields(i);
    if (auto* blob = dynamic_cast<db::TBlobField*>(&field)) {
      if (blob->Modified()) return true;
      continue;
    }
    switch (Consulta->State()) {
      case db::dsEdit:
        if (field.NewValue().ToText() != field.OldValue().ToText()) return true;
        break;
      case db::dsInsert:
        if (!field.IsNull()) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

namespace {

// What HabilitaControles does to one control, by its kind (the first kind
// that matches wins; the order matters where our classes derive from one
// another: the grid pack's data-aware date edit is a data-aware edit here,
// its plain one a date picker).
enum class Habilitacao { Nenhuma, SomenteLeitura, Habilitado };

Habilitacao HabilitacaoDe(vcl::TControl* child) {
  if (dynamic_cast<vcl::TcxDBDateEdit*>(child) != nullptr ||
      dynamic_cast<vcl::TcxDateEdit*>(child) != nullptr)
    return Habilitacao::Habilitado;
  if (dynamic_cast<vcl::TEdit*>(child) != nullptr || dynamic_cast<vcl::TDBEdit*>(child) != nullptr)
    return Habilitacao::SomenteLeitura;
  if (dynamic_cast<vcl::TCustomEdit*>(child) != nullptr ||
      dynamic_cast<vcl::TButton*>(child) != nullptr ||
      dynamic_cast<vcl::TSpeedButton*>(child) != nullptr ||
      dynamic_cast<vcl::TRadioGroup*>(child) != nullptr ||
      dynamic_cast<vcl::TCheckBox*>(child) != nullptr ||
      dynamic_cast<vcl::TDBLookupComboBox*>(child) != nullptr ||
      dynamic_cast<vcl::TcxGrid*>(child) != nullptr)
    return Habilitacao::Habilitado;
  return Habilitacao::Nenhuma;
}

}  // namespace

void HabilitaControles(vcl::TWinControl* Container, bool Habilita) {
  if (Container == nullptr) return;
  for (int i = 0; i < Container->ControlCount(); ++i) {
    vcl::TControl* child = Container->Controls(i);
    auto* windowed = dynamic_cast<vcl::TWinControl*>(child);
    if (windowed != nullptr && windowed->ControlCount() > 0) {
      HabilitaControles(windowed, Habilita);
    }
    switch (HabilitacaoDe(child)) {
      case Habilitacao::SomenteLeitura:
        // The data-aware edit's read-only also reaches its field binding.
        if (auto* db_edit = dynamic_cast<vcl::TDBEdit*>(child)) {
          db_edit->SetReadOnly(!Habilita);
        } else {
          static_cast<vcl::TEdit*>(child)->SetReadOnly(!Habilita);
        }
        break;
      case Habilitacao::Habilitado:
        child->SetEnabled(Habilita);
        break;
      case Habilitacao::Nenhuma:
        break;
    }
  }
}

void FocaControle(vcl::TWinControl* Controle) {
  std::vector<vcl::TWinControl*> cadeia;
  for (vcl::TWinControl* c = Controle;
       c != nullptr && dynamic_cast<vcl::TCustomForm*>(c) == nullptr; c = c->Parent()) {
    cadeia.push_back(c);
  }
  for (auto it = cadeia.rbegin(); it != cadeia.rend(); ++it) {
    if (auto* folha = dynamic_cast<vcl::TTabSheet*>(*it)) {
      if (auto* paginas = dynamic_cast<vcl::TPageControl*>(folha->Parent())) {
        paginas->SetActivePage(folha);
      }
    }
    if ((*it)->CanFocus()) (*it)->SetFocus();
  }
}

std::string JuntaLinhas(std::string_view Texto) {
  rtl::TStringList linhas;
  linhas.SetText(Texto);
  std::string resultado;
  for (int i = 0; i < linhas.Count(); ++i) resultado += rtl::Trim(linhas[i]) + " ";
  return rtl::Trim(resultado);
}

std::string NomeEstacao() {
  const std::string cliente = os::GetEnvironmentVariable("ClientName");
  const std::string aparado = rtl::Trim(cliente);
  const bool usa_computador = aparado.empty() || aparado == "Console" ||
                              aparado == "MS Sans Serif" || rtl::Length(aparado) < 4 ||
                              rtl::Pos("?", cliente) > 0 || rtl::Pos("ÿ", cliente) > 0;
  return rtl::UpperCase(usa_computador ? os::ComputerName() : cliente);
}

rtl::Variant IIf(const rtl::Variant& Condicao, const rtl::Variant& SeVerdadeiro,
                 const rtl::Variant& SeFalso) {
  return Condicao.AsBoolean() ? SeVerdadeiro : SeFalso;
}
