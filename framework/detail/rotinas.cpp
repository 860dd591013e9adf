#include "detail/rotinas.h"

#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace framework::detail {

namespace {

// The lookup statement of BuscaValor and BuscaRegistro, the condition's
// params bound (a value naming no param of it raises the data layer's
// error: the caller's mistake).
std::unique_ptr<db::TCustomSQLDataSet> ConsultaPorChave(
    FabricaConsulta nova, std::string_view Tabela, std::string_view Campos, std::string_view Chave,
    std::string_view Condicao, const Valores& vinculos) {
  auto q = nova({"SELECT " + std::string(Campos) + " FROM " + std::string(Tabela) + " WHERE " +
                 std::string(Chave) + " = :1"});
  if (!Condicao.empty()) q->SQL().Add("AND (" + std::string(Condicao) + ")");
  for (const auto& [nome, valor] : vinculos) q->ParamByName(nome).SetValue(valor);
  return q;
}

void Vincula(db::TParam& param, const rtl::Variant& valor, TVinculo vinculo) {
  if (vinculo == TVinculo::Tipado) {
    param.SetValue(valor);
  } else {
    param.SetAsString(rtl::VarToStr(valor));
  }
}

std::string SequenciaInexistente(std::string_view nome) {
  return "Sequence " + std::string(nome) + " não existe!";
}

const char* kTipoInvalido = "Tipo de dado inválido!";

}  // namespace

rtl::Variant BuscaValor(FabricaConsulta nova, std::string_view Tabela, std::string_view Campo,
                        std::string_view Chave, const rtl::Variant& Valor,
                        std::string_view Condicao, const Valores& vinculos, TVinculo chave,
                        TResultado resultado) {
  auto q = ConsultaPorChave(nova, Tabela, Campo, Chave, Condicao, vinculos);
  Vincula(q->ParamByName("1"), Valor, chave);
  q->Open();
  if (q->IsEmpty()) return rtl::Variant::Null();
  if (resultado == TResultado::Texto) return rtl::Variant(q->Fields(0).AsString());
  return q->Fields(0).Value();
}

std::unique_ptr<db::TParams> BuscaRegistro(FabricaConsulta nova, std::string_view Tabela,
                                           std::string_view Campos, std::string_view Chave,
                                           const rtl::Variant& Valor, std::string_view Condicao,
                                           const Valores& vinculos) {
  auto q = ConsultaPorChave(nova, Tabela, Campos, Chave, Condicao, vinculos);
  Vincula(q->ParamByName("1"), Valor, TVinculo::Tipado);
  q->Open();
  if (q->IsEmpty()) return nullptr;
  auto params = std::make_unique<db::TParams>();
  for (int i = 0; i < q->FieldCount(); ++i) {
    const db::TField& field = q->Fields(i);
    db::TParam& param = params->CreateParam(db::ftString, field.FieldName(), db::ptInputOutput);
    param.SetAsString(field.IsNull() ? std::string() : field.AsString());
  }
  return params;
}

rtl::Variant ValorConfiguracao(FabricaConsulta nova, std::string_view Campo) {
  auto q = nova({"SELECT " + std::string(Campo) + " FROM NAVIR.CONFIG_NAVIR"});
  q->Open();
  if (q->IsEmpty()) return rtl::Variant::Null();
  return q->FieldByName(Campo).Value();
}

double ProximoSequencial(FabricaConsulta nova, std::string_view Sequencia) {
  const std::string nome = rtl::Trim(Sequencia);
  try {
    auto q = nova({"SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL"});
    q->Open();
    return q->FieldByName("SEQUENCIAL").AsFloat();
  } catch (const std::exception&) {
    throw rtl::Exception(SequenciaInexistente(nome));
  }
}

rtl::TDateTime DataServidor(FabricaConsulta nova) {
  auto q = nova({"SELECT SYSDATE \"Data\" FROM DUAL"});
  q->Open();
  return rtl::TDateTime(q->FieldByName("Data").AsDateTime());
}

rtl::Variant EmpresaAtual(FabricaConsulta nova) {
  auto q = nova({"select NAVIR.PKG_NAVIR.Get_Empresa EMPRESA from dual"});
  q->Open();
  return rtl::Variant(static_cast<int>(q->FieldByName("EMPRESA").AsInteger()));
}

std::string UsuarioBanco(FabricaConsulta nova) {
  auto q = nova({"select user \"USER\" from dual"});
  q->Open();
  return q->FieldByName("USER").AsString();
}

std::unique_ptr<vcl::TBitmap> LogotipoEmpresa(FabricaConsulta nova) {
  try {
    auto q = nova({"SELECT LOGOTIPO FROM NAVIR_FIS.EMPRESA",
                   " WHERE CODIGO_EMPRESA = NAVIR.PKG_NAVIR.GET_EMPRESA"});
    q->Open();
    if (q->IsEmpty() || q->FieldByName("LOGOTIPO").IsNull()) return nullptr;
    auto bitmap = std::make_unique<vcl::TBitmap>();
    bitmap->LoadFromBytes(q->FieldByName("LOGOTIPO").Value().RawText());
    return bitmap;
  } catch (const std::exception&) {
    return nullptr;
  }
}

void ApagaClausulaIn(FabricaConsulta nova, int Chave) {
  auto q = nova({"DELETE NAVIR.CLAUSULA_IN WHERE CHAVE = :Chave"});
  q->ParamByName("Chave").SetAsInteger(Chave);
  q->ExecSQL();
}

void InsereClausulaIn(FabricaConsulta nova, int Chave, const rtl::Variant& Valor, TVinculo dados) {
  std::string coluna;
  switch (Valor.Type()) {
    case rtl::varSmallint:
    case rtl::varInteger:
    case rtl::varSingle:
    case rtl::varDouble:
    case rtl::varCurrency:
    case rtl::varByte:
      coluna = "NUMERO ) ";
      break;
    case rtl::varDate:
      coluna = "DATA )";
      break;
    case rtl::varString:
    case rtl::varOleStr:
    case rtl::varUString:
      coluna = "CARACTER ) ";
      break;
    default:
      throw rtl::Exception(kTipoInvalido);
  }
  auto q = nova({"INSERT INTO NAVIR.CLAUSULA_IN ( CHAVE , ", coluna, "VALUES ( :CHAVE , :DADOS )"});
  q->ParamByName("CHAVE").SetAsInteger(Chave);
  Vincula(q->ParamByName("DADOS"), Valor, dados);
  q->ExecSQL();
}

}  // namespace framework::detail
