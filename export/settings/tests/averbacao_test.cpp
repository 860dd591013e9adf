// The cargo-insurance endorsement interface: its declaration and its
// two-call registration.
#include <gtest/gtest.h>

#include "U_AverbacaoSeguroATM.h"

namespace U_AverbacaoSeguroATM {
namespace {

TEST(Averbacao, RegistrationCallForCall) {
  EXPECT_EQ(soap::RecordedCalls(Register),
            (std::vector<std::string>{
                R"(RegisterInterface(ATMWebSvrPortType, "urn:ATMWebSvr", "ISO-8859-1", "", ""))",
                R"(RegisterDefaultSOAPAction(ATMWebSvrPortType, "urn:ATMWebSvr#%operationName%"))",
            }));
  soap::TInvokableRegistry inv;
  soap::TRemotableClassRegistry rem;
  Register(inv, rem);
  EXPECT_EQ(inv.SOAPAction(ATMWebSvrPortType::InterfaceInfo(), "averbaCTe"),
            "urn:ATMWebSvr#averbaCTe");
  EXPECT_TRUE(inv.InvokeOptions(ATMWebSvrPortType::InterfaceInfo()).Empty());
}

TEST(Averbacao, OperationsAndParametersInOrder) {
  const soap::TInterfaceInfo& port = ATMWebSvrPortType::InterfaceInfo();
  EXPECT_EQ(port.guid, "{7B838219-78E4-EEC2-9CDB-E58C0CBE8435}");
  EXPECT_EQ(port.parent, &soap::kIInvokableInfo);
  const std::vector<std::string> head = {"usuario", "senha", "codatm"};
  auto with_head = [&](std::vector<std::string> rest) {
    std::vector<std::string> all = head;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"averbaCTe", with_head({"xmlCTe"})},
      {"averbaCTe20", with_head({"xmlCTe"})},
      {"averbaNFe", with_head({"xmlNFe"})},
      {"averbaNFe20", with_head({"xmlNFe"})},
      {"averbaATM", with_head({"Serie",
                               "Numero",
                               "UFOrigem",
                               "UFDestino",
                               "Urbano",
                               "TipoMercadoria",
                               "ValorMercadoria",
                               "Placa",
                               "CodigoLiberacao",
                               "CPFMotorista",
                               "CNPJEmissor",
                               "OCD",
                               "IC",
                               "RI",
                               "TranspProprio",
                               "DataEmissao",
                               "TipoDocto",
                               "TipoTransporte",
                               "TipoMovimento",
                               "TaxaRCFDC",
                               "PercursoComplementar",
                               "PercursoComplementarTransporte",
                               "PercursoComplementarUFOrigem",
                               "PercursoComplementarUFDestino",
                               "RGMotorista",
                               "Ramo",
                               "Filial",
                               "Rastreado",
                               "Escolta",
                               "Observacoes",
                               "ValorContainner",
                               "ValorAcessorios",
                               "MeiosProprios",
                               "DataEmbarque",
                               "ValorFrete",
                               "ValorDespesas",
                               "ValorImpostos",
                               "ValorLucrosEsperados",
                               "ValorAvarias",
                               "CodigoDaMercadoria",
                               "HoraEmbarque",
                               "CEPOrigem",
                               "CEPDestino",
                               "CNPJDDR",
                               "MercadoriaNova",
                               "TipoDeViagem"})},
      {"listaErros", head},
      {"AddBackMail", with_head({"aplicacao", "assunto", "remetentes", "destinatarios", "corpo",
                                 "chave", "chaveresp"})},
  };
  ASSERT_EQ(port.methods.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const soap::TMethodInfo& m = port.methods[i];
    EXPECT_EQ(m.name, expected[i].first);
    std::vector<std::string> params;
    for (const auto& p : m.params) {
      params.emplace_back(p.name);
      EXPECT_EQ(p.type, &soap::kWideStringInfo);
      EXPECT_EQ(p.kind, soap::ParamKind::kIn);
    }
    EXPECT_EQ(params, expected[i].second) << m.name;
    EXPECT_EQ(m.result, &soap::kWideStringInfo);
  }
  EXPECT_EQ(port.methods[4].params.size(), 49u);
}

TEST(Averbacao, RegistersOnceAsTheGuardAllows) {
  const soap::RegistryRecorder recorder;
  const std::size_t start = recorder.Size();
  Initialization();
  Initialization();
  Finalization();
  Initialization();
  EXPECT_EQ(recorder.Size() - start, 2u);
  Finalization();
  Finalization();
  Initialization();
  EXPECT_EQ(recorder.Size() - start, 4u);
}

}  // namespace
}  // namespace U_AverbacaoSeguroATM
