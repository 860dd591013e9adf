// The exchange-contract balances of NAVIR_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO
// on the demo movements, as the movement forms and the invoice dialog call
// them, and the movement table's defaults and keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "database/reference.h"
#include "fixture.h"

namespace {

using database::testing::QueryText;

class CambioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = database::testing::FreshDatabase();
    user_ = database::SettingsFrom(database::testing::TemplateConfiguration()).host_user;
    host_ = database::testing::OpenAs(path_, user_);
  }
  std::string Q(const std::string& expression) {
    return QueryText(*host_, "SELECT " + expression + " FROM DUAL");
  }
  std::string Error(const std::string& sql) {
    try {
      host_->Execute(sql);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }
  std::string path_;
  std::string user_;
  std::unique_ptr<engine::Connection> host_;
};

constexpr const char* kPkg = "NAVIR_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.";

// Contract 2401 (50 000) carries the movements 3901 (4 000, linked
// 01/04/2024), 3902 (3 000, 10/04/2024) and 3903 (3 000, created 12/04/2024
// without a link date); invoice 2401 is worth 58 904.61; contract 3901
// ('P') is fully linked to invoice 504.
TEST_F(CambioTest, BalancesLeaveTheGivenMovementOutAndFollowTheLinkDate) {
  struct Case {
    std::string call;
    const char* expected;
  };
  const std::string d = "TO_DATE('11/04/2024', 'DD/MM/YYYY')";
  const Case cases[] = {
      {"RETORNA_SALDO_CONTRATO(0, 2401)", "40000"},
      {"RETORNA_SALDO_CONTRATO(NULL, 2401)", "40000"},
      {"RETORNA_SALDO_CONTRATO(3902, 2401)", "43000"},
      {"RETORNA_SALDO_CONTRATO(0, 3901)", "0"},
      {"RETORNA_SALDO_CONTRATO(0, 2402)", "20000"},
      {"RETORNA_SALDO_CONTRATO(0, 9999)", ""},
      {"RETORNA_SALDO_INVOICE_FINANC(0, 2401, SYSDATE)", "48904.61"},
      {"RETORNA_SALDO_INVOICE_FINANC(0, 2401, " + d + ")", "51904.61"},
      // The day of creation of 3903 counts as its link date.
      {"RETORNA_SALDO_INVOICE_FINANC(0, 2401, TO_DATE('12/04/2024 08:00', 'DD/MM/YYYY HH24:MI'))",
       "48904.61"},
      {"RETORNA_SALDO_INVOICE_FINANC(0, 2401, TO_DATE('31/03/2024', 'DD/MM/YYYY'))", "58904.61"},
      {"RETORNA_SALDO_INVOICE_FINANC(3901, 2401, SYSDATE)", "52904.61"},
      {"RETORNA_SALDO_INVOICE_FINANC(0, 9999, SYSDATE)", ""},
      {"RETORNA_SALDO_INVOICE(0, 2401, SYSDATE, 'C')", "48904.61"},
      {"RETORNA_SALDO_INVOICE(0, 2401, " + d + ", 'C')", "51904.61"},
      // No 'P' contract is linked to invoice 2401.
      {"RETORNA_SALDO_INVOICE(0, 2401, SYSDATE, 'P')", "58904.61"},
      {"RETORNA_SALDO_INVOICE(0, 504, SYSDATE, 'P')", "-10000"},
      {"RETORNA_SALDO_INVOICE(0, 9999, SYSDATE, 'C')", ""},
      {"RETORNA_SALDO_APLICACAO(2401)", "48904.61"},
      {"RETORNA_SALDO_APLICACAO(2702)", "0"},
      {"RETORNA_SALDO_APLICACAO(9999)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Q(kPkg + c.call), c.expected) << c.call;
}

TEST_F(CambioTest, AMovementTakesItsCreationDefaultsAndNeedsItsKeys) {
  EXPECT_EQ(Error("INSERT INTO NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO (ID_MOVIMENTO_CONTRATO_CAMBIO,"
                  " ID_CONTRATO_CAMBIO, ID_INVOICE, CODIGO_EMPRESA, VALOR) VALUES "
                  "(NAVIR_FIN.SQ_MOVIMENTO_CONTRATO_CAMBIO.NEXTVAL, 2401, 2401, 1, 500)"),
            "no error");
  EXPECT_EQ(QueryText(*host_,
                      "SELECT ID_MOVIMENTO_CONTRATO_CAMBIO || '/' || USUARIO_CRIACAO || '/' || "
                      "ADIANTAMENTO || '/' || TO_CHAR(TRUNC(DATA_CRIACAO) - TRUNC(SYSDATE)) FROM "
                      "NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE VALOR = 500"),
            "5000/" + user_ + "/0/0");
  EXPECT_EQ(Q(std::string(kPkg) + "RETORNA_SALDO_CONTRATO(0, 2401)"), "39500");
  EXPECT_EQ(Q(std::string(kPkg) + "RETORNA_SALDO_CONTRATO(5000, 2401)"), "40000");

  for (const char* bad : {"2401, 9999, NULL", "9999, 2401, NULL", "2401, 2401, 999999"}) {
    EXPECT_NE(Error(std::string("INSERT INTO NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO "
                                "(ID_MOVIMENTO_CONTRATO_CAMBIO, ID_CONTRATO_CAMBIO, ID_INVOICE, "
                                "SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA) VALUES (6000, ") +
                    bad + ", 1)")
                  .find("ORA-02291"),
              std::string::npos)
        << bad;
  }
}

TEST_F(CambioTest, TheIndexMovementsGiveTheRateOfTheDayItself) {
  const char* sql =
      "SELECT NVL(TO_CHAR(MAX(VALOR)), '-') FROM NAVIR_FIN.MOVIMENTO_INDICE WHERE CODIGO_INDICE = 2"
      " AND DATA = TO_DATE('%s', 'DD/MM/YYYY')";
  auto at = [&](const char* day) {
    char text[256];
    std::snprintf(text, sizeof text, sql, day);
    return QueryText(*host_, text);
  };
  EXPECT_EQ(at("15/04/2024"), "5.2");
  EXPECT_EQ(at("16/04/2024"), "-");
  EXPECT_EQ(at("31/12/2000"), "-");
}

}  // namespace
