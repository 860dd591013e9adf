// The fixture of the dual-layout editions' runs through the host:
// ostrivel-host on a fresh copy of the reference database, its certificate
// form prepared by the print step, an export of Ostrivel.so, the page dump
// compared with a golden file (OST_UPDATE_GOLDEN=1 rewrites it), the lots
// read back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "database/reference.h"
#include "fixture.h"
#include "golden.h"

namespace dual_layout_host {

namespace fs = std::filesystem;

// Replaces the first occurrence of `from` in `text`, which must hold it.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The one dump line at (line, column) of `dump`, after the page header
// `page` ("page 2:"); empty when there is none.
inline std::string At(const std::string& dump, const std::string& page, int line, int column) {
  char key[32];
  std::snprintf(key, sizeof key, "%7d %4d ", line, column);
  const std::size_t from = dump.find(page);
  if (from == std::string::npos) return "";
  const std::size_t end = dump.find("\npage ", from + 1);
  const std::size_t at = dump.find(key, from);
  if (at == std::string::npos || at > end) return "";
  return dump.substr(at, dump.find('\n', at) - at);
}

struct HostRun {
  int status = -1;
  std::string out, err, dump;
};

class HostPrintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { config_ = database::testing::InstallTestConfiguration(); }
  void SetUp() override {
    db_ = database::testing::FreshDatabase();
    dir_ = fs::path(database::testing::TestDirectory());
    fs::remove_all(dir_ / "out");
  }

  // ostrivel-host run dbsync print EXPORT LIST CHOICES... DIR, with an
  // empty UI script unless one is given.
  HostRun Print(const std::string& export_name, int romaneio, const std::string& choices,
                const std::string& ui_script = "") {
    const fs::path script = dir_ / "ui.script";
    std::ofstream(script) << ui_script;
    const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    const std::string command =
        "env OSTRIVEL_UI_SCRIPT='" + script.string() + "' '" + OST_HOST_PATH + "' --config '" +
        config_ + "' --library '" + OST_OSTRIVEL_MODULE + "' " +
        (clock_.empty() ? "" : "--clock '" + clock_ + "' ") + "run dbsync print " + export_name +
        " " + std::to_string(romaneio) + " " + choices + " '" + (dir_ / "out").string() + "' >'" +
        out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    HostRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    r.dump = ReadFile(dir_ / "out" / (export_name + ".dump"));
    return r;
  }

  // Print, expecting a run that ends well and a dump equal to `golden`.
  HostRun PrintGolden(const std::string& golden, const std::string& export_name, int romaneio,
                      const std::string& choices) {
    HostRun r = Print(export_name, romaneio, choices);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    ExpectGolden(golden, r.dump);
    return r;
  }

  void Exec(const std::string& user, const std::string& sql) {
    database::testing::OpenAs(db_, user)->Execute(sql);
  }
  // Leaves order `order` with the note items of products up to `last`.
  void KeepRows(int order, int last) {
    Exec("NAVIR_VEN", "DELETE FROM NAVIR_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = " +
                          std::to_string(order) + " AND SEQUENCIAL_PRODUTO > " +
                          std::to_string(last));
  }
  void SetObservation(int order, const std::string& text) {
    Exec("NAVIR_VEN", "UPDATE NAVIR_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = '" + text +
                          "' WHERE SEQUENCIAL_PEDIDO = " + std::to_string(order));
  }
  void SetDataFlag(int company, int value) {
    Exec("NAVIR_VEN",
         "UPDATE NAVIR_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = " + std::to_string(value) +
             " WHERE CODIGO_EMPRESA = " + std::to_string(company));
  }
  // The lots stamped with `type` and `number`: their item links, in order.
  std::string Stamped(const std::string& type, int number) {
    auto c = database::testing::OpenAs(db_, "NAVIR_PCP");
    return database::testing::QueryText(
        *c,
        "SELECT LISTAGG(ID_LOTE_ENTRADA, ',') WITHIN GROUP (ORDER BY ID_LOTE_ENTRADA) "
        "FROM NAVIR_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO = '" +
            type + "' AND NUMERO_DOCUMENTO = " + std::to_string(number));
  }
  std::string StampedCount() {
    auto c = database::testing::OpenAs(db_, "NAVIR_PCP");
    return database::testing::QueryText(
        *c, "SELECT COUNT(*) FROM NAVIR_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL");
  }

  static inline std::string config_;
  // The moment the host's and the library's clocks stand at; empty: they run.
  std::string clock_;
  std::string db_;
  fs::path dir_;
};

// A text of `n` characters in units of ten, "001.......", "002.......", so
// that every cut shows where it fell.
inline std::string Numbered(int n) {
  std::string out;
  for (int unit = 1; static_cast<int>(out.size()) < n; ++unit) {
    std::string u = std::to_string(unit);
    out += std::string(3 - u.size(), '0') + u + ".......";
  }
  return out.substr(0, static_cast<std::size_t>(n));
}

// The choice that types `text` into Memo1.
inline std::string Memo(const std::string& text) { return "'Memo1=" + text + "'"; }

// Lots of the company's SIF of orders o and products p: o*1000+p*10+1.
inline std::string LotsOf(int order, int first, int last) {
  std::string out;
  for (int p = first; p <= last; ++p) {
    out += (out.empty() ? "" : ",") + std::to_string((order * 100 + p) * 10 + 1);
  }
  return out;
}

}  // namespace dual_layout_host
