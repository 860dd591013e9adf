// The blocks the system sends, run on small schemas with the effect they are
// meant to have: the lot stamp of the print editions, the distribution update
// of the export order, the invoice counter and the accounting inconsistency
// package of the error dialog.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "plsql/tests/plsql_fixture.h"

namespace {

using engine::Connection;
using engine::Value;
using plsql_test::Rows;

class BlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!c_) GTEST_SKIP() << "PostgreSQL is not installed here";
    for (const char* user : {"NAVIR", "NAVIR_FIS", "NAVIR_VEN", "NAVIR_PCP"}) {
      c_->Execute(std::string("CREATE USER ") + user + " IDENTIFIED BY x");
    }
  }
  void Run(const std::string& sql) {
    for (std::size_t start = 0; start < sql.size();) {
      std::size_t end = sql.find(";\n", start);
      if (end == std::string::npos) end = sql.size();
      c_->Execute(sql.substr(start, end - start));
      start = end + 2;
    }
  }
  std::unique_ptr<Connection> c_ = plsql_test::Memory();
};

const char* kLotSchema =
    "CREATE TABLE NAVIR_FIS.EMPRESA (CODIGO_EMPRESA NUMBER, SIF NUMBER);\n"
    "CREATE TABLE NAVIR_VEN.PEDIDO (SEQUENCIAL_PEDIDO NUMBER, CODIGO_EMPRESA NUMBER);\n"
    "CREATE TABLE NAVIR_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO NUMBER, SEQUENCIAL_PEDIDO NUMBER, "
    "SEQUENCIAL_PRODUTO NUMBER);\n"
    "CREATE TABLE NAVIR_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE NUMBER, SEQUENCIAL_ITEM_PEDIDO "
    "NUMBER);\n"
    "CREATE TABLE NAVIR_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA NUMBER, ID_ITEM_PEDIDO_LOTE NUMBER, "
    "CODIGO_SIF VARCHAR2(10), TIPO_DOCUMENTO VARCHAR2(1), NUMERO_DOCUMENTO NUMBER);\n"
    "CREATE GLOBAL TEMPORARY TABLE NAVIR.CLAUSULA_IN (CHAVE NUMBER, NUMERO NUMBER, DATA DATE, "
    "CARACTER VARCHAR2(4000)) ON COMMIT PRESERVE ROWS;\n"
    "INSERT INTO NAVIR_FIS.EMPRESA VALUES (1, 123);\n"
    "INSERT INTO NAVIR_VEN.PEDIDO VALUES (10, 1);\n"
    "INSERT INTO NAVIR_VEN.PEDIDO VALUES (11, 1);\n"
    "INSERT INTO NAVIR_VEN.ITEM_PEDIDO VALUES (100, 10, 5);\n"
    "INSERT INTO NAVIR_VEN.ITEM_PEDIDO VALUES (101, 10, 6);\n"
    "INSERT INTO NAVIR_VEN.ITEM_PEDIDO VALUES (110, 11, 5);\n"
    "INSERT INTO NAVIR_VEN.ITEM_PEDIDO_LOTE VALUES (1000, 100);\n"
    "INSERT INTO NAVIR_VEN.ITEM_PEDIDO_LOTE VALUES (1001, 101);\n"
    "INSERT INTO NAVIR_VEN.ITEM_PEDIDO_LOTE VALUES (1100, 110);\n"
    "INSERT INTO NAVIR_PCP.LOTE_ENTRADA VALUES (1, 1000, '123', NULL, NULL);\n"
    "INSERT INTO NAVIR_PCP.LOTE_ENTRADA VALUES (2, 1000, '999', NULL, NULL);\n"
    "INSERT INTO NAVIR_PCP.LOTE_ENTRADA VALUES (3, 1001, '123', NULL, NULL);\n"
    "INSERT INTO NAVIR_PCP.LOTE_ENTRADA VALUES (4, 1100, '123', NULL, NULL)";

TEST_F(BlocksTest, TheLotStampOfOneOrderAndProduct) {
  Run(kLotSchema);
  const char* lines[] = {"BEGIN",
                         "FOR REG IN (SELECT /*PRG# 6111*/ LE.ID_LOTE_ENTRADA",
                         "FROM NAVIR_FIS.EMPRESA E,",
                         "NAVIR_VEN.PEDIDO P,",
                         "NAVIR_VEN.ITEM_PEDIDO IP,",
                         "NAVIR_VEN.ITEM_PEDIDO_LOTE IPL,",
                         "NAVIR_PCP.LOTE_ENTRADA LE",
                         "WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
                         "AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO",
                         "AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO",
                         "AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE",
                         "AND TO_CHAR(E.SIF) = LE.CODIGO_SIF",
                         "AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                         "AND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)",
                         "LOOP",
                         "UPDATE /*PRG# 8274*/ NAVIR_PCP.LOTE_ENTRADA",
                         "SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO,",
                         "NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO",
                         "WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;",
                         "END LOOP;",
                         "END;"};
  std::string block;
  for (const char* line : lines) block += std::string(line) + "\r\n";
  auto st = c_->Prepare(block);
  st->Bind("SEQUENCIAL_PEDIDO", Value::Integer(10));
  st->Bind("SEQUENCIAL_PRODUTO", Value::Integer(5));
  st->Bind("TIPO_DOCUMENTO", Value::Text("G"));
  st->Bind("NUMERO_DOCUMENTO", Value::Integer(4711));
  st->Execute();
  EXPECT_EQ(Rows(*c_,
                 "SELECT ID_LOTE_ENTRADA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM "
                 "NAVIR_PCP.LOTE_ENTRADA ORDER BY 1"),
            "1|G|4711\n2||\n3||\n4||\n");
}

TEST_F(BlocksTest, TheLotStampOfTheOrdersUnderAKeyRunsInTheCurrentTransaction) {
  Run(kLotSchema);
  c_->Execute("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 10)");
  c_->Execute("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 11)");
  c_->Execute("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 99)");
  std::string block =
      "BEGIN\n"
      "FOR REG IN (SELECT LE.ID_LOTE_ENTRADA\n"
      "              FROM NAVIR_FIS.EMPRESA E,\n"
      "                   NAVIR_VEN.PEDIDO P,\n"
      "                   NAVIR_VEN.ITEM_PEDIDO IP,\n"
      "                   NAVIR_VEN.ITEM_PEDIDO_LOTE IPL,\n"
      "                   NAVIR_PCP.LOTE_ENTRADA LE\n"
      "             WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
      "               AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO\n"
      "               AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO\n"
      "               AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE\n"
      "               AND TO_CHAR(E.SIF) = LE.CODIGO_SIF\n"
      "               AND IP.SEQUENCIAL_PEDIDO IN (select numero from navir.clausula_in where "
      "chave = 0))\n"
      " LOOP\n"
      "   UPDATE NAVIR_PCP.LOTE_ENTRADA\n"
      "      SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO,\n"
      "          NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO\n"
      "    WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;\n"
      " END LOOP;\n"
      "END;";
  c_->StartTransaction();
  auto st = c_->Prepare(block);
  st->Bind("TIPO_DOCUMENTO", Value::Text("C"));
  st->Bind("NUMERO_DOCUMENTO", Value::Integer(77));
  st->Execute();
  EXPECT_TRUE(c_->InTransaction());
  EXPECT_EQ(Rows(*c_,
                 "SELECT ID_LOTE_ENTRADA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM "
                 "NAVIR_PCP.LOTE_ENTRADA ORDER BY 1"),
            "1|C|77\n2||\n3|C|77\n4|C|77\n");
  c_->Rollback();
  EXPECT_EQ(Rows(*c_, "SELECT COUNT(TIPO_DOCUMENTO) FROM NAVIR_PCP.LOTE_ENTRADA"), "0\n");
}

TEST_F(BlocksTest, TheDistributionUpdateCommitsEachProduct) {
  Run("CREATE TABLE NAVIR_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA NUMBER, SEQUENCIAL_PRODUTO NUMBER, "
      "QUANTIDADE NUMBER);\n"
      "CREATE TABLE NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO (ID_ORDEM_VENDA NUMBER, CODIGO_EMPRESA "
      "NUMBER);\n"
      "CREATE TABLE NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO (ID_ITEM_DISTRIBUICAO_PRODUCAO NUMBER, "
      "ID_ORDEM_VENDA NUMBER, SEQUENCIAL_PRODUTO NUMBER, QUANTIDADE NUMBER, CODIGO_EMPRESA "
      "NUMBER);\n"
      "CREATE SEQUENCE NAVIR_VEN.SQ_ITEM_DISTRIBUICAO_PRODUCAO START WITH 500;\n"
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_ITEM VALUES (7, 1, 10);\n"
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_ITEM VALUES (7, 1, 5);\n"
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_ITEM VALUES (7, 2, 0);\n"
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_ITEM VALUES (7, 3, 8);\n"
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO VALUES (7, 4);\n"
      "INSERT INTO NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO VALUES (1, 7, 1, 3, 4);\n"
      "INSERT INTO NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO VALUES (2, 7, 2, 9, 4)");
  const char* block =
      "DECLARE\n"
      "  v_empresa NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO.CODIGO_EMPRESA%TYPE;\n"
      "  v_linhas NUMBER;\n"
      "BEGIN\n"
      "  SELECT COUNT(*) INTO v_linhas FROM NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO\n"
      "   WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA;\n"
      "  IF v_linhas > 0 THEN\n"
      "    SELECT CODIGO_EMPRESA INTO v_empresa FROM NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO\n"
      "     WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND ROWNUM = 1;\n"
      "  END IF;\n"
      "  FOR r IN (SELECT SEQUENCIAL_PRODUTO, SUM(QUANTIDADE) QUANTIDADE\n"
      "              FROM NAVIR_VEN.ORDEM_VENDA_ITEM\n"
      "             WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
      "             GROUP BY SEQUENCIAL_PRODUTO) LOOP\n"
      "    IF v_linhas = 1 AND r.QUANTIDADE = 0 THEN\n"
      "      DELETE NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO\n"
      "       WHERE CODIGO_EMPRESA = v_empresa AND ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
      "         AND SEQUENCIAL_PRODUTO = r.SEQUENCIAL_PRODUTO;\n"
      "    ELSE\n"
      "      UPDATE NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO SET QUANTIDADE = r.QUANTIDADE\n"
      "       WHERE CODIGO_EMPRESA = v_empresa AND ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
      "         AND SEQUENCIAL_PRODUTO = r.SEQUENCIAL_PRODUTO;\n"
      "      IF SQL%ROWCOUNT = 0 THEN\n"
      "        INSERT INTO NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO\n"
      "          (ID_ITEM_DISTRIBUICAO_PRODUCAO, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, QUANTIDADE,\n"
      "           CODIGO_EMPRESA)\n"
      "        VALUES (NAVIR_VEN.SQ_ITEM_DISTRIBUICAO_PRODUCAO.NEXTVAL, :ID_ORDEM_VENDA,\n"
      "                r.SEQUENCIAL_PRODUTO, r.QUANTIDADE, v_empresa);\n"
      "      END IF;\n"
      "    END IF;\n"
      "    COMMIT;\n"
      "  END LOOP;\n"
      "END;";
  // The save runs in a transaction; the block's commits settle it as they go.
  c_->StartTransaction();
  auto st = c_->Prepare(block);
  st->Bind("ID_ORDEM_VENDA", Value::Float(7));
  st->Execute();
  EXPECT_TRUE(c_->InTransaction());
  c_->Rollback();
  EXPECT_EQ(Rows(*c_,
                 "SELECT ID_ITEM_DISTRIBUICAO_PRODUCAO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
                 "CODIGO_EMPRESA FROM NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO ORDER BY 2"),
            "1|1|15|4\n500|3|8|4\n");
  EXPECT_EQ(Rows(*c_,
                 "SELECT SUM(i.QUANTIDADE) - (SELECT SUM(d.QUANTIDADE) FROM "
                 "NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO d WHERE d.ID_ORDEM_VENDA = 7) "
                 "QUANTIDADE FROM NAVIR_VEN.ORDEM_VENDA_ITEM i WHERE i.ID_ORDEM_VENDA = 7"),
            "0\n");
}

TEST_F(BlocksTest, TheInvoiceCounterStaysTakenWhenTheSaveRollsBack) {
  Run("CREATE TABLE NAVIR_VEN.PARAMETRO_EXPORTACAO (CODIGO_EMPRESA NUMBER, ULTIMO_NUMERO_INVOICE "
      "NUMBER);\n"
      "INSERT INTO NAVIR_VEN.PARAMETRO_EXPORTACAO VALUES (1, NULL)");
  c_->StartTransaction();
  auto st = c_->Prepare(
      "BEGIN UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET ULTIMO_NUMERO_INVOICE = "
      "NVL(ULTIMO_NUMERO_INVOICE, 0) + 1 WHERE CODIGO_EMPRESA = :H; COMMIT; END;");
  st->Bind("H", Value::Float(1));
  st->Execute();
  st->Execute();
  c_->Rollback();
  EXPECT_EQ(Rows(*c_, "SELECT ULTIMO_NUMERO_INVOICE FROM NAVIR_VEN.PARAMETRO_EXPORTACAO"), "2\n");
}

TEST_F(BlocksTest, ThePackageOfAccountingInconsistencies) {
  Run("CREATE GLOBAL TEMPORARY TABLE NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO (MENSAGEM "
      "VARCHAR2(200)) ON COMMIT PRESERVE ROWS");
  c_->Execute(
      "CREATE OR REPLACE PACKAGE NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL IS\n"
      "  PROCEDURE grava_inconsistencia;\n"
      "  PROCEDURE zera_inconsistencia;\n"
      "  quantidade NUMBER := 0;\n"
      "END;");
  c_->Execute(
      "CREATE OR REPLACE PACKAGE BODY NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL IS\n"
      "  PROCEDURE grava_inconsistencia IS\n"
      "  BEGIN\n"
      "    quantidade := quantidade + 1;\n"
      "    INSERT INTO NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO VALUES ('Conta ' || quantidade);\n"
      "  END;\n"
      "  PROCEDURE zera_inconsistencia IS\n"
      "  BEGIN\n"
      "    quantidade := 0;\n"
      "  END;\n"
      "END;");
  c_->Execute("BEGIN  NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
  c_->Execute("BEGIN  NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
  EXPECT_EQ(Rows(*c_, "SELECT MENSAGEM FROM NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO ORDER BY 1"),
            "Conta 1\nConta 2\n");
  c_->Execute(
      "BEGIN  NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
      "NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
  EXPECT_EQ(Rows(*c_, "SELECT COUNT(*) FROM NAVIR_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0\n");
  auto st = c_->Prepare("BEGIN :q := NAVIR_FIS.PKG_INCONSISTENCIA_CONTABIL.quantidade; END;");
  st->Execute();
  EXPECT_EQ(st->BindValue("Q"), Value::Integer(0));
}

TEST_F(BlocksTest, TheKeysOfAContainersProductsComeFromTheSequence) {
  Run("CREATE TABLE NAVIR_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO NUMBER, ID_CONTAINER NUMBER, "
      "SEQUENCIAL_PRODUTO NUMBER, CODIGO_EMPRESA NUMBER, LOCAL_EXPEDICAO NUMBER);\n"
      "CREATE TABLE NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER (ID_CONTAINER NUMBER, "
      "SEQUENCIAL_PRODUTO NUMBER, CODIGO_EMPRESA NUMBER, ID_CONTAINER_PRODUTO NUMBER);\n"
      "CREATE SEQUENCE NAVIR_VEN.SQ_CONTAINER_PRODUTO START WITH 40;\n"
      "INSERT INTO NAVIR_VEN.CONTAINER_PRODUTO VALUES (NULL, 1, 5, 1, 2);\n"
      "INSERT INTO NAVIR_VEN.CONTAINER_PRODUTO VALUES (7, 1, 6, 1, 2);\n"
      "INSERT INTO NAVIR_VEN.CONTAINER_PRODUTO VALUES (NULL, 2, 5, 1, 2);\n"
      "INSERT INTO NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER VALUES (1, 5, 1, NULL);\n"
      "INSERT INTO NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER VALUES (1, 5, 1, NULL)");
  auto st = c_->Prepare(
      "DECLARE\n"
      "  v_id NUMBER;\n"
      "BEGIN\n"
      "  FOR r IN (SELECT SEQUENCIAL_PRODUTO, ID_CONTAINER, CODIGO_EMPRESA, LOCAL_EXPEDICAO\n"
      "              FROM NAVIR_VEN.CONTAINER_PRODUTO\n"
      "             WHERE ID_CONTAINER = :ID_CONTAINER AND ID_CONTAINER_PRODUTO IS NULL) LOOP\n"
      "    SELECT NAVIR_VEN.SQ_CONTAINER_PRODUTO.NEXTVAL INTO v_id FROM DUAL;\n"
      "    UPDATE NAVIR_VEN.CONTAINER_PRODUTO SET ID_CONTAINER_PRODUTO = v_id\n"
      "     WHERE SEQUENCIAL_PRODUTO = r.SEQUENCIAL_PRODUTO AND ID_CONTAINER = r.ID_CONTAINER\n"
      "       AND CODIGO_EMPRESA = r.CODIGO_EMPRESA AND LOCAL_EXPEDICAO = r.LOCAL_EXPEDICAO;\n"
      "    UPDATE NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER SET ID_CONTAINER_PRODUTO = v_id\n"
      "     WHERE ID_CONTAINER = r.ID_CONTAINER AND SEQUENCIAL_PRODUTO = r.SEQUENCIAL_PRODUTO\n"
      "       AND CODIGO_EMPRESA = r.CODIGO_EMPRESA;\n"
      "  END LOOP;\n"
      "  COMMIT;\n"
      "END;");
  st->Bind("ID_CONTAINER", Value::Float(1));
  st->Execute();
  EXPECT_EQ(Rows(*c_,
                 "SELECT ID_CONTAINER, SEQUENCIAL_PRODUTO, ID_CONTAINER_PRODUTO FROM "
                 "NAVIR_VEN.CONTAINER_PRODUTO ORDER BY 1, 2"),
            "1|5|40\n1|6|7\n2|5|\n");
  EXPECT_EQ(Rows(*c_, "SELECT ID_CONTAINER_PRODUTO FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER"),
            "40\n40\n");
}

TEST_F(BlocksTest, TheNotificationIsInsertedAndCommittedByItsBlock) {
  Run("CREATE TABLE NAVIR.NOTIFICACAO (ID_NOTIFICACAO NUMBER, DATA_CRIACAO DATE, USUARIO_CRIACAO "
      "VARCHAR2(30), ASSUNTO VARCHAR2(100), ENVIADO NUMBER)");
  engine::SetServerTime(engine::DateFromParts(2026, 12, 15, 14, 30));
  c_->StartTransaction();
  auto st = c_->Prepare(
      "BEGIN\n"
      "  insert into navir.notificacao (id_notificacao, data_criacao, usuario_criacao, assunto,\n"
      "    enviado) values (:id_notificacao, trunc(sysdate), trim(user), :assunto, 0);\n"
      "  COMMIT;\n"
      "END;");
  st->Bind("ID_NOTIFICACAO", Value::Float(9));
  st->Bind("ASSUNTO", Value::Text("Aviso"));
  st->Execute();
  c_->Rollback();
  engine::ResetServerTime();
  EXPECT_EQ(Rows(*c_,
                 "SELECT ID_NOTIFICACAO, TO_CHAR(DATA_CRIACAO, 'DD/MM/YYYY HH24:MI'), "
                 "USUARIO_CRIACAO, ASSUNTO, ENVIADO FROM NAVIR.NOTIFICACAO"),
            "9|15/12/2026 00:00|SYSTEM|Aviso|0\n");
}

}  // namespace
