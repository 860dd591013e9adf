// The export clerk's day end to end, on one copy of the demo database under
// a fixed clock: each step drives the system only through ostrivel-host with
// a UI script, as a user would, and reads the database back through
// ostrivel-sql. The steps build on each other in order; a failure names the
// step and the last UI-script line the run got to. No step writes to the
// database but through the host, except step 6's loading list and sales
// note: another module of the ERP writes them, and the test runs that
// module's part as SQL (carregamento_container_5000.sql). Before step 8 the
// company's mail server is pointed at the test's own, a setting of the
// machine rather than a step of the day.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "host_testing/run.h"
#include "ostrivel_sql.h"
#include "roteiro_container.h"
#include "smtp_sink.h"

namespace {

namespace fs = std::filesystem;

using orders::testing::Sql;

const char* const kRelogio = "16/12/2026 09:30:00";

// The last statement of `script` the run got to. The driver logs one line
// per form and dialog it met, in the script's order, so the count of those
// lines tells the block the run was in; within the block, the failure names
// the component of the action that failed (else the block's last action ran
// when something unexpected came).
std::string UltimaLinha(const std::string& script, const std::string& log) {
  int vistos = 0;
  std::string falha;
  std::istringstream l(log);
  for (std::string linha; std::getline(l, linha);) {
    if (linha.rfind("form ", 0) == 0 || linha.rfind("dialog ", 0) == 0) ++vistos;
    if (linha.rfind("fail ", 0) == 0 && falha.empty()) falha = linha;
  }
  std::vector<std::pair<int, std::string>> bloco;
  std::istringstream s(script);
  int numero = 0, blocos = 0;
  for (std::string linha; std::getline(s, linha);) {
    ++numero;
    if (linha.empty() || linha[0] == '#') continue;
    if (linha.rfind("form ", 0) == 0 || linha.rfind("dialog ", 0) == 0) {
      if (++blocos > vistos) break;
      bloco.clear();
    }
    bloco.emplace_back(numero, linha);
  }
  if (bloco.empty()) return "(none)";
  auto escolhida = bloco.back();
  for (const auto& [n, linha] : bloco) {
    std::istringstream palavras(linha);
    std::string verbo, componente, argumento;
    palavras >> verbo >> componente >> argumento;
    // A grid pick names its view first in the argument.
    if (argumento.size() > 1 && argumento[0] == '"') argumento = argumento.substr(1);
    if (verbo == "form" || verbo == "dialog" || componente.empty() || componente[0] == '"') {
      continue;
    }
    if (falha.find(componente) != std::string::npos ||
        (!argumento.empty() && falha.find(argumento) != std::string::npos)) {
      escolhida = {n, linha};
    }
  }
  return std::to_string(escolhida.first) + ": " + escolhida.second;
}

// The file names in `dir`, sorted.
std::vector<std::string> Arquivos(const fs::path& dir) {
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(dir)) nomes.push_back(e.path().filename().string());
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

// The first column of the first row `sql` gives on the database file,
// through SQLite itself, or SQLite's error; empty for a statement without
// rows.
std::string Sqlite(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 0);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      result = sqlite3_errmsg(db);
    } else {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      } else if (rc != SQLITE_DONE) {
        result = sqlite3_errmsg(db);
      }
    }
    sqlite3_finalize(st);
  } else {
    result = sqlite3_errmsg(db);
  }
  sqlite3_close_v2(db);
  return result;
}

// The text pdftotext reads from `pdf`, in its layout.
std::string TextoPdf(const fs::path& pdf) {
  const fs::path texto = fs::path(pdf).replace_extension(".txt");
  if (std::system(("pdftotext -layout '" + pdf.string() + "' '" + texto.string() + "'").c_str()) !=
      0) {
    return "(pdftotext failed on " + pdf.string() + ")";
  }
  return host_testing::ReadFile(texto);
}

// ---- loading list, sales note and their prints ----

// The rows ostrivel-sql printed (its header line dropped), split at its tabs.
std::vector<std::vector<std::string>> Linhas(const std::string& saida) {
  std::vector<std::vector<std::string>> linhas;
  std::istringstream in(saida);
  std::string linha;
  std::getline(in, linha);
  while (std::getline(in, linha)) {
    std::vector<std::string> colunas;
    std::istringstream l(linha);
    for (std::string c; std::getline(l, c, '\t');) colunas.push_back(c);
    linhas.push_back(colunas);
  }
  return linhas;
}

// The number `valor` as the editions print it: `decimais` decimals, a
// thousands point and a decimal comma, right-aligned in `largura`.
std::string Formata(double valor, int decimais, std::size_t largura) {
  char bruto[64];
  std::snprintf(bruto, sizeof bruto, "%.*f", decimais, valor);
  std::string texto = bruto;
  const std::size_t ponto = texto.find('.');
  std::string inteiro = texto.substr(0, ponto);
  for (int i = static_cast<int>(inteiro.size()) - 3; i > 0; i -= 3) inteiro.insert(i, ".");
  texto = inteiro + (ponto == std::string::npos ? "" : "," + texto.substr(ponto + 1));
  return std::string(largura > texto.size() ? largura - texto.size() : 0, ' ') + texto;
}

// The text a page dump holds at `linha` and `coluna` of its only page
// ("(nothing)" when none).
std::string Em(const std::string& dump, int linha, int coluna) {
  char chave[32];
  std::snprintf(chave, sizeof chave, "\n%7d %4d ", linha, coluna);
  const std::size_t at = dump.find(chave);
  if (at == std::string::npos) return "(nothing)";
  const std::size_t aspas = dump.find('"', at + 1), fim = dump.find('\n', at + 1);
  if (aspas == std::string::npos || aspas > fim) return "(nothing)";
  return dump.substr(aspas + 1, fim - aspas - 2);
}

// The line of `texto` that holds every one of `partes`, or "".
std::string LinhaCom(const std::string& texto, const std::vector<std::string>& partes) {
  std::istringstream in(texto);
  for (std::string linha; std::getline(in, linha);) {
    if (std::all_of(partes.begin(), partes.end(),
                    [&](const std::string& p) { return linha.find(p) != std::string::npos; })) {
      return linha;
    }
  }
  return "";
}

// ---- end of loading list, sales note and their prints ----

class DiaExportacao : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("OSTRIVEL_CLOCK", kRelogio, 1);
    config_ = database::testing::InstallTestConfiguration();
    db_ = database::testing::FreshDatabase();
    antes_ = Arquivos(fs::current_path());
  }

  // Runs `steps` of `library` with `script`; a failed run fails the test
  // naming `passo` and the last script line run.
  ::testing::AssertionResult Roda(const std::string& passo, const std::string& steps,
                                  const std::string& script,
                                  const std::string& library = OST_OSTRIVEL_MODULE) {
    std::string nome = passo.substr(0, passo.find(' '));
    host_testing::HostRun run =
        host_testing::RunHost(fs::path(database::testing::TestDirectory()), "passo" + nome, config_,
                              library, steps, script);
    if (run.status == 0 && run.out.find(" 0 left") != std::string::npos) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "step " << passo << " failed at UI-script line "
                                         << UltimaLinha(script, run.log) << "\n--- host output\n"
                                         << run.out << "--- UI log\n"
                                         << run.log;
  }

  // Runs the SQL script `arquivo` through ostrivel-sql at the day's clock,
  // as the tests' shell user; a failure names `passo` and what the shell said.
  ::testing::AssertionResult RodaSql(const std::string& passo, const std::string& arquivo) {
    const std::string command = std::string("'") + OST_SQL_PATH + "' --user " +
                                orders::testing::ShellUser() + " --now '" + kRelogio + "' '" + db_ +
                                "' '" + arquivo + "' 2>&1";
    std::FILE* saida = popen(command.c_str(), "r");
    std::string texto;
    char bloco[512];
    while (std::fgets(bloco, sizeof bloco, saida) != nullptr) texto += bloco;
    const int status = pclose(saida);
    if (status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "step " << passo << " failed in " << arquivo << ":\n"
                                         << texto;
  }

  static std::string Q(const std::string& sql) { return Sql(db_, sql); }

  static std::string config_, db_;
  static std::vector<std::string> antes_;
};

std::string DiaExportacao::config_, DiaExportacao::db_;
std::vector<std::string> DiaExportacao::antes_;

TEST_F(DiaExportacao, FromANewOrderToItsCertificateStatementAndMailedDocument) {
  std::size_t log_before = 0;
  database::testing::ServerErrors(0, &log_before);
  // 1. A new contract order of company 1, its header (importer, country,
  // currency, payment term, port, incoterm) and items from the valid
  // proforma PF-2650/26, saved. The order takes the next key, 5000.
  ASSERT_TRUE(Roda("1 new contract order", "dbsync open-modal OrdemVendaExportacao",
                   "form F_OrdemVendaExportacao\n"
                   "click B_Novo\n"
                   "click B_Sair\n"
                   "form F_OrdemVendaExportacaoDetalhe\n"
                   "type DBEdit1 \"Dia de exportação: cortes para Xangai\"\n"
                   "pick rgCategoria \"Com Contrato\"\n"
                   "pick rdgTipo \"Exportação Direta\"\n"
                   "type edtProforma \"PF-2650/26\"\n"
                   "focus DBEdit1\n"
                   "click B_Grava\n"
                   "dialog confirmation \"O número do proforma foi alterado, essa alteração irá"
                   " alterar os produtos conforme a nova Proforma, deseja continuar? \"\n"
                   "answer Yes\n"));
  ASSERT_EQ(Q("SELECT ID_ORDEM_VENDA, CODIGO_EMPRESA, CATEGORIA, TIPO, ID_PROFORMA, CODIGO_CLIENTE,"
              " PAIS_DESTINO, PORTO_DESTINO, CODIGO_MOEDA, ID_FORMA_PAGAMENTO_EXPORTACAO,"
              " ID_INCOTERMS FROM NAVIR_VEN.ORDEM_VENDA"
              " WHERE DESCRICAO = 'Dia de exportação: cortes para Xangai'"),
            "ID_ORDEM_VENDA\tCODIGO_EMPRESA\tCATEGORIA\tTIPO\tID_PROFORMA\tCODIGO_CLIENTE\t"
            "PAIS_DESTINO\tPORTO_DESTINO\tCODIGO_MOEDA\tID_FORMA_PAGAMENTO_EXPORTACAO\t"
            "ID_INCOTERMS\n5000\t1\tC\tED\t2650\t2650\t1\t1\t2\t2401\t2402\n");
  ASSERT_EQ(Q("SELECT SEQUENCIAL_PRODUTO, TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO"
              " FROM NAVIR_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = 5000"
              " ORDER BY SEQUENCIAL_PRODUTO"),
            "SEQUENCIAL_PRODUTO\tTIPO_UNIDADE\tQUANTIDADE\tVALOR_UNITARIO\n"
            "101\tP\t12500\t5.8\n102\tP\t2000\t3.2\n");

  // 2. An invoice added to the order (its agent given first), completed in
  // the invoice dialog, saved.
  ASSERT_TRUE(Roda("2 invoice", "dbsync open-modal OrdemVendaExportacao",
                   "form F_OrdemVendaExportacao\n"
                   "pick grdOV \"row 1\"\n"
                   "click B_Altera\n"
                   "click B_Sair\n"
                   "form F_OrdemVendaExportacaoDetalhe\n"
                   "type DBEdit12 \"1\"\n"
                   "focus DBEdit1\n"
                   "pick PageControl1 \"Invoices\"\n"
                   "click b_adiciona\n"
                   "click B_Sair\n"
                   "form F_OrdemVendaExportacaoDetalheInvoice\n"
                   "type DBEdit1 \"BKG-5000\"\n"
                   "type DBEdit2 \"Atlântico Sul\"\n"
                   "click B_Grava\n"));
  // The head office's next number; port of loading, agent and commission
  // from the order.
  ASSERT_EQ(Q("SELECT ID_INVOICE, NUMERO_INVOICE, NUMERO_RESERVA, NOME_NAVIO, MODO_TRANSPORTE,"
              " PORTO_ORIGEM, PORTO_DESTINO, CODIGO_AGENTE, CODIGO_EMPRESA_FATURAMENTO"
              " FROM NAVIR_VEN.INVOICE WHERE ID_ORDEM_VENDA = 5000"),
            "ID_INVOICE\tNUMERO_INVOICE\tNUMERO_RESERVA\tNOME_NAVIO\tMODO_TRANSPORTE\t"
            "PORTO_ORIGEM\tPORTO_DESTINO\tCODIGO_AGENTE\tCODIGO_EMPRESA_FATURAMENTO\n"
            "5000\t44/EX\tBKG-5000\tAtlântico Sul\tM\t2701\t1\t1\t1\n");
  ASSERT_EQ(Q("SELECT CODIGO_AGENTE FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 5000"),
            "CODIGO_AGENTE\n1\n");

  // 4. A warehouse container on the invoice (warehouse, carrier, plate and
  // seal, as the dialog requires of one), saved in the container dialog.
  // Two lines of the order's products on loading sequence 1, added in the
  // item dialog.
  ASSERT_TRUE(Roda("4 container", "dbsync open-modal OrdemVendaExportacao",
                   "form F_OrdemVendaExportacao\n"
                   "pick grdOV \"row 1\"\n"
                   "click B_Altera\n"
                   "click B_Sair\n"
                   "form F_OrdemVendaExportacaoDetalhe\n"
                   "pick PageControl1 \"Invoices\"\n"
                   "pick cxGrid1 \"DTVInvoice expand 1\"\n"
                   "pick cxGrid1 \"DTVContainer focus\"\n"
                   "click b_adiciona\n"
                   "click B_Sair\n"
                       // The price edits are closed: the product's code fills the
                       // order item's prices.
                       + chain::ContainerWithTwoProducts("MSKU5000001", "LC-5000")));
  ASSERT_EQ(Q("SELECT CODIGO_EMPRESA, SEQUENCIA_EMBARQUE, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR,"
              " NVL(TO_CHAR(SEQUENCIAL_ITEM_PEDIDO), '-') ITEM FROM NAVIR_VEN.CONTAINER_PRODUTO"
              " WHERE ID_CONTAINER = 5000 ORDER BY SEQUENCIAL_PRODUTO"),
            "CODIGO_EMPRESA\tSEQUENCIA_EMBARQUE\tSEQUENCIAL_PRODUTO\tQUANTIDADE\tVALOR\tITEM\n"
            "1\t1\t101\t12500\t5.8\t-\n1\t1\t102\t2000\t3.2\t-\n");

  ASSERT_EQ(Q("SELECT ID_CONTAINER, NUMERO_CONTAINER, SITUACAO, NVL(TO_CHAR(SEQUENCIAL_PEDIDO),"
              " '-') PEDIDO FROM NAVIR_VEN.CONTAINER WHERE ID_INVOICE = 5000"),
            "ID_CONTAINER\tNUMERO_CONTAINER\tSITUACAO\tPEDIDO\n5000\tMSKU 500000-1\t\t-\n");
  // Released for invoicing (a sales order made for it), the release undone
  // (that order cancelled), and released again (a new one).
  const std::string libera = "Deseja liberar para o faturamento o container MSKU 500000-1 ?";
  const std::string cancela =
      "Deseja cancelar a liberação do faturamento do container MSKU 500000-1 ?";
  auto liberacao = [](const std::string& pergunta, const std::string& resposta) {
    return "form F_OrdemVendaExportacao\n"
           "pick grdOV \"row 1\"\n"
           "click B_Altera\n"
           "click B_Sair\n"
           "form F_OrdemVendaExportacaoDetalhe\n"
           "pick PageControl1 \"Invoices\"\n"
           "pick cxGrid1 \"DTVInvoice expand 1\"\n"
           "pick cxGrid1 \"DTVContainer row 1\"\n"
           "click b_LiberarFaturamento\n"
           "click B_Sair\n"
           "dialog confirmation \"" +
           pergunta +
           "\"\n"
           "answer Yes\n"
           "dialog information \"" +
           resposta + "\"\n";
  };
  const char* const kPedidos =
      "SELECT P.SEQUENCIAL_PEDIDO, NVL(P.SITUACAO, '-') SITUACAO, P.CODIGO_EMPRESA,"
      " NVL(TO_CHAR(C.SEQUENCIAL_PEDIDO), '-') DO_CONTAINER FROM NAVIR_VEN.PEDIDO P,"
      " NAVIR_VEN.CONTAINER C WHERE P.SEQUENCIAL_PEDIDO >= 5000 AND C.ID_CONTAINER = 5000"
      " ORDER BY 1";
  // The container's lines linked to the items of the current sales order.
  const char* const kLigados =
      "SELECT COUNT(*) N FROM NAVIR_VEN.CONTAINER_PRODUTO CP, NAVIR_VEN.ITEM_PEDIDO I"
      " WHERE CP.ID_CONTAINER = 5000 AND I.SEQUENCIAL_ITEM_PEDIDO = CP.SEQUENCIAL_ITEM_PEDIDO"
      " AND I.SEQUENCIAL_PEDIDO = CP.SEQUENCIAL_PEDIDO";
  ASSERT_TRUE(Roda("4b release", "dbsync open-modal OrdemVendaExportacao",
                   liberacao(libera, "Liberado para o faturamento com sucesso !")));
  ASSERT_EQ(Q(kPedidos),
            "SEQUENCIAL_PEDIDO\tSITUACAO\tCODIGO_EMPRESA\tDO_CONTAINER\n5000\t-\t1\t5000\n");
  ASSERT_EQ(Q(kLigados), "N\n2\n");
  ASSERT_TRUE(Roda("4c release undone", "dbsync open-modal OrdemVendaExportacao",
                   liberacao(cancela, "Cancelado a liberação do faturamento com sucesso !")));
  ASSERT_EQ(Q(kPedidos),
            "SEQUENCIAL_PEDIDO\tSITUACAO\tCODIGO_EMPRESA\tDO_CONTAINER\n5000\tC\t1\t-\n");
  ASSERT_EQ(Q(kLigados), "N\n0\n");
  ASSERT_TRUE(Roda("4d released again", "dbsync open-modal OrdemVendaExportacao",
                   liberacao(libera, "Liberado para o faturamento com sucesso !")));
  // The second release's sales order takes the sequence's next number. On
  // the file each host process holds a cache of 20 numbers of its own and
  // loses what it did not use when it ends, as an Oracle instance that
  // shuts down does: the next process starts at 5020. A server hands out
  // the numbers of one shared cache to every session: 5001.
  const std::string novo = database::testing::OnServer() ? "5001" : "5020";
  ASSERT_EQ(Q(kPedidos), "SEQUENCIAL_PEDIDO\tSITUACAO\tCODIGO_EMPRESA\tDO_CONTAINER\n5000\tC\t1\t" +
                             novo + "\n" + novo + "\t-\t1\t" + novo + "\n");
  ASSERT_EQ(Q(kLigados), "N\n2\n");

  // The movement form of the order's invoice, opened with the advance
  // button `botao` of the invoice dialog's "Contrato de Câmbio" tab, then
  // `acoes` on it. Once its shipping is concluded (step 5) the list shows the
  // order among the closed orders.
  auto movimento = [](bool encerrada, const char* botao, const std::string& acoes) {
    return std::string("form F_OrdemVendaExportacao\n") +
           (encerrada ? "click RdBtnFechadas\n" : "") +
           "pick grdOV \"row 1\"\n"
           "click B_Altera\n"
           "click B_Sair\n"
           "form F_OrdemVendaExportacaoDetalhe\n"
           "pick PageControl1 \"Invoices\"\n"
           "click b_modifica\n"
           "click B_Sair\n"
           "form F_OrdemVendaExportacaoDetalheInvoice\n"
           "pick PageControl1 \"Contrato de Câmbio\"\n"
           "click " +
           botao +
           "\n"
           "click B_Sair\n"
           "form F_MovimentoContratoCambioDetalhe\n" +
           acoes;
  };

  // 3. An advance of exchange contract 2401 linked to the invoice, within
  // the contract's and the invoice's balances. It follows the container:
  // the invoice's balance is its containers' value.
  ASSERT_TRUE(Roda("3 exchange contract", "dbsync open-modal OrdemVendaExportacao",
                   movimento(false, "btnIncluirAdiantamentoContrato",
                             "type DBEdit1 \"2401\"\n"
                             "type DBEdit3 \"1500\"\n"
                             "click B_Grava\n")));
  ASSERT_EQ(Q("SELECT ID_CONTRATO_CAMBIO, ID_INVOICE, VALOR, ADIANTAMENTO"
              " FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_INVOICE = 5000"),
            "ID_CONTRATO_CAMBIO\tID_INVOICE\tVALOR\tADIANTAMENTO\n2401\t5000\t1500\t1\n");

  // 5. The order's labels listed on the production tab (none are produced
  // yet for a new order) and the shipping concluded.
  ASSERT_TRUE(Roda("5 labels and shipping conclusion", "dbsync open-modal OrdemVendaExportacao",
                   "form F_OrdemVendaExportacao\n"
                   "pick grdOV \"row 1\"\n"
                   "click B_Altera\n"
                   "click B_Sair\n"
                   "form F_OrdemVendaExportacaoDetalhe\n"
                   "pick PageControl1 \"Produção\"\n"
                   "click SpeedButton15\n"
                   "click B_Sair\n"));
  ASSERT_EQ(Q("SELECT USUARIO_CONCLUSAO_EXPEDICAO, TO_CHAR(DATA_CONCLUSAO_EXPEDICAO,"
              " 'DD/MM/YYYY HH24:MI:SS') DATA, SITUACAO_CONCLUSAO_EXPEDICAO"
              " FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 5000"),
            "USUARIO_CONCLUSAO_EXPEDICAO\tDATA\tSITUACAO_CONCLUSAO_EXPEDICAO\n"
            "OPERADOR\t16/12/2026 09:30:00\t1\n");

  const fs::path pasta = fs::path(database::testing::TestDirectory());

  // ---- 6. loading list, sales note, certificate and guide ----
  // 6. The loading list and the sales note of the released container. The
  // ERP's loading and invoicing module writes them, and this library has no
  // form for either: the test runs that module's part as SQL through
  // ostrivel-sql (carregamento_container_5000.sql), the only step of the day
  // that writes to the database other than through the forms. The script
  // takes every value from steps 1-5: the container's sales order and lines,
  // its plate, seal and carrier, the order's importer and mark; the boxes
  // loaded are lots of at most 1 000 kg of each line.
  ASSERT_TRUE(RodaSql("6 loading list and sales note", OST_CHAIN_CARREGAMENTO));
  ASSERT_EQ(Q("SELECT N.SEQUENCIAL_PEDIDO, N.CODIGO_CLIENTE, N.SITUACAO, N.VALOR_TOTAL,"
              " TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') EMISSAO, R.NUMERO_LACRE, V.PLACA,"
              " P.SEQUENCIAL_ROMANEIO FROM NAVIR_MAT.NOTA_SAIDA N, NAVIR_VEN.ROMANEIO R,"
              " NAVIR_GER.VEICULO V, NAVIR_VEN.PEDIDO P WHERE N.SEQUENCIAL_PEDIDO = " +
              novo +
              " AND R.SEQUENCIAL_ROMANEIO = N.SEQUENCIAL_ROMANEIO"
              " AND V.SEQUENCIAL_VEICULO = R.SEQUENCIAL_VEICULO"
              " AND P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO"),
            "SEQUENCIAL_PEDIDO\tCODIGO_CLIENTE\tSITUACAO\tVALOR_TOTAL\tEMISSAO\tNUMERO_LACRE\t"
            "PLACA\tSEQUENCIAL_ROMANEIO\n" +
                novo + "\t2650\tI\t78900\t16/12/2026\tLC-5000\tABC1D23\t5100\n");
  const std::string nota =
      Linhas(Q("SELECT NOTA_SAIDA FROM NAVIR_MAT.NOTA_SAIDA WHERE SEQUENCIAL_PEDIDO = " + novo))
          .at(0)
          .at(0);

  // What the prints must show, read back from steps 1-6. Per line of the
  // container, in the prints' order (by description): the product, the
  // line's weight (step 4), its lots (step 6) and their package.
  const auto produtos =
      Linhas(Q("SELECT PR.DESCRICAO, CP.QUANTIDADE, (SELECT COUNT(*)"
               " FROM NAVIR_VEN.ITEM_PEDIDO_LOTE IPL, NAVIR_PCP.LOTE_ENTRADA LE"
               " WHERE IPL.SEQUENCIAL_ITEM_PEDIDO = CP.SEQUENCIAL_ITEM_PEDIDO"
               " AND LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE) LOTES, PR.NATUREZA_VOLUME"
               " FROM NAVIR_VEN.CONTAINER_PRODUTO CP, NAVIR_VEN.PRODUTO PR"
               " WHERE CP.ID_CONTAINER = 5000 AND PR.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO"
               " ORDER BY PR.DESCRICAO"));
  ASSERT_EQ(produtos.size(), 2u);
  double peso = 0, lotes = 0;
  for (const auto& p : produtos) {
    peso += std::stod(p.at(1));
    lotes += std::stod(p.at(2));
  }
  // The sender and shipper, SIF and city of the order's company, the order's
  // importer (the consignee), mark and destination port, the container's plate
  // and seal.
  const auto dados =
      Linhas(Q("SELECT E.RAZAO_SOCIAL, E.SIF, E.CIDADE || ' - ' || E.UF CIDADE, CL.RAZAO_SOCIAL"
               " IMPORTADOR, OV.MARCA, PO.DESCRICAO PORTO, C.PLACA_VEICULO, C.LACRE"
               " FROM NAVIR_VEN.ORDEM_VENDA OV, NAVIR_FIS.EMPRESA E, NAVIR_FIN.CLIENTE CL,"
               " NAVIR_VEN.PORTO PO, NAVIR_VEN.CONTAINER C WHERE OV.ID_ORDEM_VENDA = 5000"
               " AND E.CODIGO_EMPRESA = OV.CODIGO_EMPRESA AND CL.CODIGO_CLIENTE = OV.CODIGO_CLIENTE"
               " AND PO.SEQUENCIAL_PORTO = OV.PORTO_DESTINO AND C.ID_CONTAINER = 5000"))
          .at(0);
  const std::string remetente = dados.at(0), sif = dados.at(1), cidade = dados.at(2),
                    importador = dados.at(3), marca = dados.at(4), porto = dados.at(5),
                    placa = dados.at(6), lacre = dados.at(7);

  // One dual-layout certificate and one transit guide of the loading list,
  // as the certificate form prints them: the document numbers typed, the
  // seal typed from the container; the guide on "Guia de Trânsito" (item 0).
  // Both print the edible layout (the products are edible) on one page.
  // Their lines and columns are the editions' edible tables: rows from line
  // 16 (certificate) or 17 (guide); description, weight, lots and package at
  // columns 8, 80, 103 and 122; the footer two lines below the item area.
  struct Edicao {
    const char* passo;
    const char* exportacao;
    const char* escolhas;
    int primeira_linha, rodape;
    // The footer's sender, shipper, consignee, destination and seal columns,
    // the plates' column and the seal's line.
    int coluna_direita, coluna_placas, linha_lacre;
    // The lots' stamps after the print: the first row's product's, the
    // others'. A certificate stamps every lot it prints, a guide those of
    // its first row's product.
    const char *carimbo_primeiro, *carimbo_demais;
  };
  const char* const kCarimbos =
      "SELECT PR.DESCRICAO, LE.TIPO_DOCUMENTO, LE.NUMERO_DOCUMENTO, COUNT(*) N"
      " FROM NAVIR_VEN.CONTAINER_PRODUTO CP, NAVIR_VEN.PRODUTO PR, NAVIR_VEN.ITEM_PEDIDO_LOTE IPL,"
      " NAVIR_PCP.LOTE_ENTRADA LE WHERE CP.ID_CONTAINER = 5000"
      " AND PR.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO"
      " AND IPL.SEQUENCIAL_ITEM_PEDIDO = CP.SEQUENCIAL_ITEM_PEDIDO"
      " AND LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE"
      " GROUP BY PR.DESCRICAO, LE.TIPO_DOCUMENTO, LE.NUMERO_DOCUMENTO ORDER BY 1";
  auto carimbos = [&](const char* primeiro, const char* demais) {
    std::string out = "DESCRICAO\tTIPO_DOCUMENTO\tNUMERO_DOCUMENTO\tN\n";
    for (std::size_t i = 0; i < produtos.size(); ++i) {
      out += produtos[i][0] + "\t" + (i == 0 ? primeiro : demais) + "\t" + produtos[i][2] + "\n";
    }
    return out;
  };
  for (const Edicao& e : {
           Edicao{"6b certificate", "ex_impressao_certificado_sanitario_dunmora",
                  "edCertificado=9001", 16, 35, 106, 36, 45, "C\t9001", "C\t9001"},
           Edicao{"6c transit guide", "ex_impressao_guia_transito_dunmora",
                  "VexlorRadioGroup1=0 edCertificado=9002", 17, 36, 107, 37, 47, "G\t9002",
                  "C\t9001"},
       }) {
    SCOPED_TRACE(e.passo);
    ASSERT_TRUE(Roda(e.passo,
                     std::string("dbsync print ") + e.exportacao + " 5100 " + e.escolhas +
                         " 'edtNLacre=" + lacre + "' '" + pasta.string() + "'",
                     ""));
    const std::string dump = host_testing::ReadFile(pasta / (std::string(e.exportacao) + ".dump"));
    EXPECT_EQ(dump.rfind("page 1: 44 lines, 160 columns", 0), 0u) << dump;
    EXPECT_EQ(dump.find("page 2:"), std::string::npos) << dump;
    for (std::size_t i = 0; i < produtos.size(); ++i) {
      const int linha = e.primeira_linha + static_cast<int>(i);
      EXPECT_EQ(Em(dump, linha, 8), produtos[i][0]);
      EXPECT_EQ(Em(dump, linha, 80), Formata(std::stod(produtos[i][1]), 3, 15));
      EXPECT_EQ(Em(dump, linha, 103), Formata(std::stod(produtos[i][2]), 2, 10));
      EXPECT_EQ(Em(dump, linha, 122), produtos[i][3]);
    }
    const int r = e.rodape, d = e.coluna_direita;
    EXPECT_EQ(Em(dump, r, 30), nota);
    EXPECT_EQ(Em(dump, r, 80), Formata(peso, 3, 15));
    EXPECT_EQ(Em(dump, r, 103), Formata(lotes, 2, 10));
    EXPECT_EQ(Em(dump, r + 2, 37), cidade);
    EXPECT_EQ(Em(dump, r + 2, d), remetente);
    EXPECT_EQ(Em(dump, r + 4, 37), marca);
    EXPECT_EQ(Em(dump, r + 4, d), importador);
    EXPECT_EQ(Em(dump, r + 6, 49), "SIF - " + sif);
    EXPECT_EQ(Em(dump, r + 6, d), remetente);
    EXPECT_EQ(Em(dump, r + 8, e.coluna_placas), "ROD: " + placa);
    EXPECT_EQ(Em(dump, r + 8, d).rfind(porto + " - ", 0), 0u) << Em(dump, r + 8, d);
    EXPECT_EQ(Em(dump, e.linha_lacre, d), lacre);
    EXPECT_EQ(Em(dump, r + 15, 64), std::string(30 - cidade.size(), ' ') + cidade);
    // The day of the note (certificate) or of the print (guide): the clock's.
    EXPECT_EQ(Em(dump, r + 15, 101), "16");
    EXPECT_EQ(Em(dump, r + 15, 115), "Dezembro");
    EXPECT_EQ(Em(dump, r + 15, 150), "2026");
    EXPECT_EQ(Q(kCarimbos), carimbos(e.carimbo_primeiro, e.carimbo_demais));
  }
  // ---- end of 6 ----

  // ---- 3b. the exchange movement settled, undone, settled again ----
  // 3b. The advance of step 3 settled on the sales note of step 6, from the
  // invoice dialog: a settlement names a sales note of the invoice, so it
  // follows step 6. The settlement is then undone and done again once, the
  // movement read back each time.
  const std::string liquida =
      "type cxDBDateEdit2 \"16/12/2026\"\n"
      "type edtNotaFiscal \"" +
      nota +
      "\"\n"
      "focus DBEdit3\n"
      "click B_Grava\n";
  const std::string desfaz =
      "click B_DesfazLiquidacao\n"
      "click B_Sair\n"
      "dialog confirmation \"Deseja Desfazer a Liquidação do Movimento de Contrato de Câmbio?\"\n"
      "answer Yes\n";
  // The movement's settlement day, note, value and quotation, and the
  // quotation of the contract's currency on the settlement day.
  auto liquidacao = [&] {
    const auto linhas =
        Linhas(Q("SELECT TO_CHAR(M.DATA_LIQUIDACAO, 'DD/MM/YYYY'), N.NOTA_SAIDA, M.VALOR,"
                 " M.TAXA_CONVERSAO, NAVIR_FIN.VALOR_INDICE(C.MOEDA, M.DATA_LIQUIDACAO)"
                 " FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO M, NAVIR_MAT.NOTA_SAIDA N,"
                 " NAVIR_FIN.CONTRATO_CAMBIO C WHERE M.ID_INVOICE = 5000"
                 " AND N.SEQUENCIAL_NOTA_SAIDA (+) = M.SEQUENCIAL_NOTA_SAIDA"
                 " AND C.ID_CONTRATO_CAMBIO = M.ID_CONTRATO_CAMBIO"));
    EXPECT_EQ(linhas.size(), 1u);
    return linhas.empty() ? std::vector<std::string>(5) : linhas[0];
  };
  // Settled on the clock's day, on the note, at the day's quotation.
  auto confere_liquidado = [&] {
    const auto m = liquidacao();
    EXPECT_EQ(m.at(0), "16/12/2026");
    EXPECT_EQ(m.at(1), nota);
    EXPECT_EQ(m.at(2), "1500");
    EXPECT_NE(m.at(3), "");
    EXPECT_EQ(m.at(3), m.at(4));
  };
  ASSERT_TRUE(Roda("3b exchange settlement", "dbsync open-modal OrdemVendaExportacao",
                   movimento(true, "btnAlteraAdiantamentoContrato", liquida)));
  confere_liquidado();
  // Undone: no settlement day nor quotation; the value stays.
  ASSERT_TRUE(Roda("3c exchange settlement undone", "dbsync open-modal OrdemVendaExportacao",
                   movimento(true, "btnAlteraAdiantamentoContrato", desfaz)));
  {
    const auto m = liquidacao();
    EXPECT_EQ(m.at(0), "");
    EXPECT_EQ(m.at(2), "1500");
    EXPECT_EQ(m.at(3), "");
  }
  ASSERT_TRUE(Roda("3d exchange settled again", "dbsync open-modal OrdemVendaExportacao",
                   movimento(true, "btnAlteraAdiantamentoContrato", liquida)));
  confere_liquidado();
  // ---- end of 3b ----

  // 7. Library Ostrivel_2: the order's statement previewed and printed to a
  // PDF, read back with pdftotext.
  const fs::path pdf = pasta / "extrato_5000.pdf";
  ASSERT_TRUE(Roda("7 sales-order statement", "dbsync open-modal RExtratoOrdemVenda",
                   "form F_RExtratoOrdemVenda\n"
                   "type edtOrdemVenda \"5000\"\n"
                   "click B_Visualiza\n"
                   "click B_Imprime\n"
                   "click B_Sair\n"
                   "form TF_Preview\n"
                   "click B_Sair\n"
                   "dialog print\n"
                   "file \"" +
                       pdf.string() +
                       "\"\n"
                       "dialog information \"Relatório gravado em " +
                       pdf.string() + "\"\n",
                   OST_OSTRIVEL2_MODULE));
  // What the statement shows of steps 1-4: the order, its importer, port
  // and country, the products at the proforma's prices a tonne and their
  // total (the invoice's value). Dated by the fixed clock.
  const std::string extrato = TextoPdf(pdf);
  for (const char* visto :
       {"Ordem Venda: 5000", "Sakura Meat Imports KK", "Xangai", "China", "Picanha congelada",
        "12,50 TON", "5.800,00", "72.500,00", "Bucho bovino em caixas", "2,00 TON", "3.200,00",
        "6.400,00", "78.900,00", "16/12/2026 09:30", "Página 1 de 1"}) {
    EXPECT_NE(extrato.find(visto), std::string::npos) << visto << " not in\n" << extrato;
  }
  // ---- 7, the sale of step 6 ----
  // The sale comes from step 6's printed note: its number, the weight sold
  // (the container's lines), and on the invoices' list the invoice of step 2
  // with the note, its day and value (the container's). No purchase, so the
  // gross margin is the sale.
  EXPECT_NE(extrato.find("NF de Saída: " + nota), std::string::npos) << extrato;
  EXPECT_NE(LinhaCom(extrato, {"Peso:", Formata(peso, 2, 0) + " KG"}), "") << extrato;
  EXPECT_NE(LinhaCom(extrato, {"Valor de Venda:", "78.900,00"}), "") << extrato;
  EXPECT_NE(LinhaCom(extrato, {"44/EX", nota, "16/12/2026", "78.900,00"}), "") << extrato;
  EXPECT_NE(LinhaCom(extrato, {"Margem Bruta:", "78.900,00"}), "") << extrato;
  // ---- end of 7, the sale of step 6 ----

  // 8. A document model of the invoice, e-mailed and printed. The host
  // ERP's company register, which no form of this system edits, names the
  // mail server: before the step it is pointed at the test's local one
  // (set-up of the machine, as the mail server itself is), and the user's
  // temporary folder, where the document is produced, is the test's. The
  // order's shipping is concluded since step 5: the list shows it among the
  // closed orders ("Fechadas").
  {
    SCOPED_TRACE("step 8 (document model e-mailed and printed)");
    const std::string senha = "Senha-Operador-1";
    mail::testing::SinkOptions servidor;
    servidor.password = senha;
    servidor.require_auth = true;
    mail::testing::SmtpSink sink((pasta / "sink").string(), servidor);
    {
      auto c = database::testing::OpenAs(db_, "NAVIR");
      c->Execute("UPDATE NAVIR_FIS.EMPRESA SET SMTP = '127.0.0.1', PORTA = " +
                 std::to_string(sink.Port()) + " WHERE CODIGO_EMPRESA = 1");
      c->Execute("COMMIT");
    }
    fs::create_directories(pasta / "tmp");
    const char* tmp_antes = std::getenv("TMPDIR");
    const std::string tmp_valor = tmp_antes != nullptr ? tmp_antes : "";
    ::setenv("TMPDIR", (pasta / "tmp").string().c_str(), 1);
    struct RestauraTmp {
      const char* antes;
      const std::string& valor;
      ~RestauraTmp() {
        antes == nullptr ? ::unsetenv("TMPDIR") : ::setenv("TMPDIR", valor.c_str(), 1);
      }
    } restaura_tmp{tmp_antes, tmp_valor};
    // The order's tab "Documentos" (the order found among the closed ones),
    // `acoes` there, then `depois`: the forms they open, in order.
    auto documentos = [](const std::string& acoes, const std::string& depois) {
      return "form F_OrdemVendaExportacao\n"
             "click RdBtnFechadas\n"
             "pick grdOV \"row 1\"\n"
             "click B_Altera\n"
             "click B_Sair\n"
             "form F_OrdemVendaExportacaoDetalhe\n"
             "pick PageControl1 \"Documentos\"\n" +
             acoes + "click B_Sair\n" + depois;
    };
    // "Enviar Documentos" to `destino`, then `depois`.
    auto envia = [&documentos](const std::string& destino, const std::string& depois) {
      return documentos("click B_ImprimeDocumento\n",
                        "form F_OrdemVendaExportacaoDocumentos\n"
                        "pick ComboBox1 \"" +
                            destino +
                            "\"\n"
                            "click B_Enviar\n"
                            "click B_Sair\n" +
                            depois);
    };
    // 8a. The model "Aviso de Embarque" added to the order's documents: a
    // new row, F3 on its "Código" for the model search, the model found by
    // a word of its name, and the row left with Down, which writes it.
    ASSERT_TRUE(Roda("8a document model", "dbsync open-modal OrdemVendaExportacao",
                     documentos("click B_AdicionaDocumento\n"
                                "pick cxGridDocumento \"DTVDocumento focus Código\"\n"
                                "key F3\n"
                                "key Down\n",
                                "form F_PesquisaGlobal5\n"
                                "type \"Aviso\"\n"
                                "key Enter\n")));
    ASSERT_EQ(Q("SELECT D.ID_MODELO_DOCUMENTO, M.DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA_DOCUMENTO D,"
                " NAVIR.MODELO_DOCUMENTO M WHERE M.ID_MODELO_DOCUMENTO = D.ID_MODELO_DOCUMENTO"
                " AND D.ID_ORDEM_VENDA = 5000"),
              "ID_MODELO_DOCUMENTO\tDESCRICAO\n4900\tAviso de Embarque\n");
    // 8b. "Enviar Documentos" by e-mail: the report produced as a PDF for
    // invoice 44/EX and sent through the company's server, which asks for
    // the user's password.
    ASSERT_TRUE(Roda("8b document by e-mail", "dbsync open-modal OrdemVendaExportacao",
                     envia("E-mail",
                           "form TF_OrdemVendaExportacaoDocumentosEmail\n"
                           "type Edit1 \"Compras@Sakura-Meat.example\"\n"
                           "type Edit2 \"Aviso de Embarque 44/EX\"\n"
                           "type Memo1 \"Segue o aviso de embarque da invoice 44/EX.\"\n"
                           "click SpeedButton2\n"
                           "form TF_AutenticaSenha\n"
                           "type edtSenha \"" +
                               senha +
                               "\"\n"
                               "click B_Confirma\n"
                               "dialog information \"E-mail enviado com sucesso...\"\n")));
    sink.Stop();
    const std::vector<mail::testing::Received> recebidas = sink.Messages();
    ASSERT_EQ(recebidas.size(), 1u);
    const mail::testing::Received& mensagem = recebidas[0];
    EXPECT_EQ(mensagem.envelope_to, std::vector<std::string>{"compras@sakura-meat.example"});
    EXPECT_EQ(mensagem.envelope_from, "operador.exportacao@frigorifico.com.br");
    EXPECT_EQ(mensagem.auth_password, senha);
    EXPECT_EQ(mensagem.subject, "Aviso de Embarque 44/EX");
    EXPECT_EQ(mensagem.body, "Segue o aviso de embarque da invoice 44/EX.");
    EXPECT_EQ(mensagem.attachment_name, "relatorio.pdf");
    const fs::path anexo = pasta / "anexo_5000.pdf";
    std::ofstream(anexo, std::ios::binary) << mensagem.attachment;
    // The invoice's number, booking and ship of step 2 and the order of
    // step 1; no log row for an e-mail.
    const char* const kAviso[] = {"Aviso de Embarque", "Dia de exportação: cortes para Xangai",
                                  "44/EX", "BKG-5000", "Atlântico Sul"};
    const std::string enviado = TextoPdf(anexo);
    for (const char* visto : kAviso) {
      EXPECT_NE(enviado.find(visto), std::string::npos) << visto << " not in\n" << enviado;
    }
    const char* const kLog =
        "SELECT ID_INVOICE, USUARIO, TO_CHAR(DATA_IMPRESSAO, 'DD/MM/YYYY HH24:MI:SS') DATA,"
        " FORMA_ENVIO FROM NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE WHERE ID_INVOICE = 5000";
    ASSERT_EQ(Q(kLog), "ID_INVOICE\tUSUARIO\tDATA\tFORMA_ENVIO\n");
    // 8c. The same document to the printer: previewed and printed from the
    // preview into a PDF; the print is logged for the invoice.
    const fs::path impresso = pasta / "aviso_5000.pdf";
    ASSERT_TRUE(Roda("8c document printed", "dbsync open-modal OrdemVendaExportacao",
                     envia("Impressora",
                           "form TF_Preview\n"
                           "click B_Imprime\n"
                           "click B_Sair\n"
                           "dialog print\n"
                           "file \"" +
                               impresso.string() + "\"\n")));
    const std::string texto_impresso = TextoPdf(impresso);
    for (const char* visto : kAviso) {
      EXPECT_NE(texto_impresso.find(visto), std::string::npos) << visto << " not in\n"
                                                               << texto_impresso;
    }
    EXPECT_EQ(Q(kLog),
              "ID_INVOICE\tUSUARIO\tDATA\tFORMA_ENVIO\n5000\tOPERADOR\t16/12/2026 09:30:00\tI\n");
  }

  // 9. Nothing left behind: every run's session rows were handed over, the
  // database takes a write lock at once (no run left a transaction open),
  // passes SQLite's integrity check, no run wrote a file outside the test's
  // folder, and no statement of the day was refused by a server.
  // (The lock and the check are the file's: a server ends the transaction
  // of a session that goes, and keeps its own pages.) On a server the day
  // left no ERROR in its log (log_min_messages = error).
  EXPECT_EQ(Arquivos(fs::current_path()), antes_) << "files written beside the test";
  if (!database::testing::OnServer()) {
    EXPECT_EQ(Sqlite(db_, "BEGIN IMMEDIATE"), "");
    EXPECT_EQ(Sqlite(db_, "PRAGMA integrity_check"), "ok");
  }
  EXPECT_EQ(database::testing::ServerErrors(log_before), "");
}

}  // namespace
