// The declared port types: operations in slot order, parameters with their
// kinds, and results.
#include <gtest/gtest.h>

#include "InvoiceCareServices1.h"
#include "U_RoterizacaoVisilogWS.h"
#include "WSIntegracaoSafeTrace.h"
#include "WS_CEP.h"
#include "WS_MDE.h"
#include "WS_PamCard.h"

namespace {

// One operation as text: name(param:type[&kind], ...):result.
std::string Describe(const soap::TMethodInfo& m) {
  std::string text = std::string(m.name) + "(";
  for (std::size_t i = 0; i < m.params.size(); ++i) {
    const soap::TParamInfo& p = m.params[i];
    text += (i ? ", " : "") + std::string(p.name) + ":" + std::string(p.type->name);
    if (p.kind == soap::ParamKind::kVar) text += " var";
    if (p.kind == soap::ParamKind::kOut) text += " out";
  }
  return text + ")" + (m.result ? ":" + std::string(m.result->name) : "");
}

std::vector<std::string> Operations(const soap::TInterfaceInfo& port) {
  std::vector<std::string> ops;
  for (const auto& m : port.methods) ops.push_back(Describe(m));
  return ops;
}

const std::vector<std::string> kProvider = {
    "AS_ApplyUpdates(ProviderName:string, Delta:Variant, MaxErrors:Integer, OwnerData:Variant var, "
    "ErrorCount:Integer out):Variant",
    "AS_GetRecords(ProviderName:string, Count:Integer, Options:Integer, CommandText:string, "
    "Params:Variant var, OwnerData:Variant var, RecsOut:Integer out):Variant",
    "AS_DataRequest(ProviderName:string, Data:Variant):Variant",
    "AS_GetProviderNames():Variant",
    "AS_GetParams(ProviderName:string, OwnerData:Variant var):Variant",
    "AS_RowRequest(ProviderName:string, Row:Variant, RequestType:Integer, OwnerData:Variant var)"
    ":Variant",
    "AS_Execute(ProviderName:string, CommandText:string, Params:Variant var, OwnerData:Variant "
    "var)",
};

std::vector<std::string> WithProvider(std::vector<std::string> own) {
  std::vector<std::string> all = kProvider;
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

TEST(PortTypes, OperationsInSlotOrder) {
  struct Case {
    const soap::TInterfaceInfo& port;
    const char* guid;
    std::vector<std::string> ops;
  };
  const std::vector<Case> cases = {
      {WS_PamCard::WSTransacional::InterfaceInfo(),
       "{A6A849BF-5D18-B19D-674A-39B261FB9539}",
       {"execute(arg0:requestTO):responseTO"}},
      {WSIntegracaoSafeTrace::LeitorCarnesWS::InterfaceInfo(),
       "{A48CE8A4-A109-2C0F-7C19-6F8A7CD753CD}",
       {"xml(xml:string, codigoEmpresa:string, senha:string):string"}},
      {WS_CEP::IVQZCep::InterfaceInfo(), "{FBC15975-7967-BAC4-3087-4AD43087F34B}",
       WithProvider({"ConsultaCep(pHashAut:string, cep:string, pInfo:string):CepStructArray",
                     "ConsultaEndereco(pHashAut:string, endereco:string, bairro:string, "
                     "nome_munic:string, uf:string, limit:Integer, pInfo:string):CepStructArray"})},
      {InvoiceCareServices1::InvoiceCareServicesSoap::InterfaceInfo(),
       "{FD8528D2-28B5-6B58-DB7B-2B480F856475}",
       {"ObterDadosNFe(userName:string, Password:string, chaveNFe:string):ObterDadosNFeResult",
        "ObterListagemNFe(userName:string, Password:string, tipoNfe:Integer, "
        "PeriodoMesAno:string):ObterListagemNFeResult"}},
      {WS_MDE::IVQZ::InterfaceInfo(), "{6607CE3B-B9F4-6F4A-23F9-A2B5F01AC181}",
       WithProvider({"XmlArmazenado(grupo:string, chave:string):Byte",
                     "ConsultaNotasDestinadas(grupo:string, cnpj:string, datainicial:string, "
                     "datafinal:string, limit:Integer, customwhere:string):NFeStructArray"})},
      {U_RoterizacaoVisilogWS::VisiLog_Rotas_PRO_WSSoap::InterfaceInfo(),
       "{9077118E-58D1-808B-0617-66BCB229FBDB}",
       {"getRotas(SeacAut:string, Lote:string, status:string, codRota:string, date:string)"
        ":string",
        "deletePedidosLote(SeacAut:string, Lote:string, Justificativa:string):string",
        "getRotasPer(SeacAut:string, Lote:string, status:string, codRota:string, dateI:string, "
        "dateF:string):string"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.port.guid, c.guid) << c.port.name;
    EXPECT_EQ(c.port.parent, &soap::kIInvokableInfo) << c.port.name;
    EXPECT_EQ(Operations(c.port), c.ops) << c.port.name;
  }
}

TEST(PortTypes, ApplicationServerStructsHaveOnlyPlainMembers) {
  struct Case {
    const soap::TClassInfo& cls;
    std::vector<std::string> members;  // name:type
  };
  const std::vector<Case> cases = {
      {WS_CEP::CepStruct::ClassInfo(),
       {"cod_munic:string", "cep:string", "endereco:string", "uf:string", "nome_munic:string",
        "bairro:string"}},
      {WS_MDE::NFeStruct::ClassInfo(),
       {"chave:string", "situacao:string", "serie:string", "dtautorizacao:string",
        "dtemissao:string", "dtcancelamento:string", "docdestinatario:string",
        "nomedestinatario:string", "cnpj:string", "nnf:Integer", "codnf:Integer",
        "xmldestinatario:string", "eventos:Integer", "email:string"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> members;
    for (const auto& p : c.cls.props) {
      members.push_back(std::string(p.name) + ":" + std::string(p.type->name));
      EXPECT_EQ(p.xml_options, 0) << p.name;
      EXPECT_EQ(p.is_stored, nullptr) << p.name;
    }
    EXPECT_EQ(members, c.members) << c.cls.name;
  }
  WS_MDE::NFeStruct nfe;
  nfe.Setnnf(12);
  EXPECT_EQ(nfe.nnf(), 12);
  EXPECT_EQ(WS_CEP::typeinfo::CepStructArray.item, &WS_CEP::CepStruct::ClassInfo());
}

}  // namespace
