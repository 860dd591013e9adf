// Helpers of the print base's tests: a client dataset of typed columns, a
// small report over rows in memory, a temporary folder, and a stand-in for
// a program on PATH.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/client_dataset.h"
#include "fixture.h"
#include "report/report.h"
#include "vcl_test_support.h"

namespace print_testing {

namespace fs = std::filesystem;

class PrintTest : public vcl::testing::VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    dir_ = fs::temp_directory_path() /
           ("ost_print_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
    VclTest::TearDown();
  }

  // Puts a program `name` running `body` (sh) first on PATH.
  void FakeProgram(const std::string& name, const std::string& body) {
    fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / name) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(bin / name, fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + old_path_).c_str(), 1);
  }

  // What `python3 -c script path` prints.
  std::string Python(const std::string& script, const fs::path& path) {
    fs::path file = dir_ / "read.py";
    std::ofstream(file) << script;
    // The Debian interpreter, which carries python3-openpyxl.
    std::string command = "/usr/bin/python3 '" + file.string() + "' '" + path.string() + "'";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
      ::pclose(p);
    }
    return out;
  }

  // NOME (text), VALOR (float), QTD (integer), DATA (date), EMISSAO
  // (date-time), CODIGO (text of digits); one full row and one of nulls.
  std::unique_ptr<db::TClientDataSet> Dados(bool with_rows = true) {
    auto ds = std::make_unique<db::TClientDataSet>();
    ds->FieldDefs().Add("NOME", db::ftString, 40);
    ds->FieldDefs().Add("VALOR", db::ftFloat);
    ds->FieldDefs().Add("QTD", db::ftInteger);
    ds->FieldDefs().Add("DATA", db::ftDate);
    ds->FieldDefs().Add("EMISSAO", db::ftDateTime);
    ds->FieldDefs().Add("CODIGO", db::ftString, 10);
    ds->CreateDataSet();
    ds->Fields(0).SetDisplayLabel("Nome do Cliente");
    auto append = [&](std::vector<db::Variant> values) {
      ds->Append();
      for (size_t i = 0; i < values.size(); ++i) ds->Fields(int(i)).SetValue(values[i]);
      ds->Post();
    };
    if (with_rows) {
      append({"Frigorífico Ação", 1234.5, 7, db::Variant(rtl::TDateTime(46006)),
              db::Variant(rtl::TDateTime(46006.75)), "0042"});
      append({"Sem valores", db::Variant::Null(), db::Variant::Null(), db::Variant::Null(),
              db::Variant::Null(), db::Variant::Null()});
      ds->First();
    }
    return ds;
  }

  fs::path dir_;
  std::string old_path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A report of `rows` detail lines "Linha n", 10 mm each, A4.
inline std::unique_ptr<report::TReport> Relatorio(report::TPipelineList& owner, int rows) {
  auto r = std::make_unique<report::TReport>("Listagem");
  auto p = report::testing::Rows("Linhas", {"N"}, {});
  for (int i = 1; i <= rows; ++i) p->AddRow({"Linha " + std::to_string(i)});
  report::TBand& title = r->Band(report::TBandKind::Title);
  title.SetHeight(10);
  report::testing::AddLabel(title, "Titulo", "Relação de Linhas", 0);
  report::TBand& detail = r->Band(report::TBandKind::Detail);
  detail.SetHeight(10);
  report::testing::AddText(detail, "N", *p, "N", 0);
  r->SetDataPipeline(*p);
  owner.Add(std::move(p));
  r->SetPipelineOwner(&owner);
  return r;
}

}  // namespace print_testing
