// The host's print step as people run it, on the Dunmora certificate of the
// demo loading list 1: choices taken as the form's controls take them, or
// refused before anything prints, and a print that is all or nothing: an
// output that cannot be written leaves no output file and no stamped lot.
#include <sys/mount.h>

#include "host_print.h"

namespace {

using namespace dual_layout_host;
using PrintStepHostTest = HostPrintTest;

const char* kCertificate = "ex_impressao_certificado_sanitario_dunmora";

// Refused choices stop the print before the export runs: no output, no
// stamped lot. The number edit takes what a user could type into it (no
// letters, no more decimals than it has, nothing beyond its range or the
// form's 32-bit document number), a check box 1 or 0, a radio group one of
// its items, a date edit a date of the calendar.
TEST_F(PrintStepHostTest, ChoicesTheFormsControlsWouldNotTakeAreRefused) {
  struct Case {
    const char* choice;
    const char* error;
  } cases[] = {
      {"edCertificado=abc", "edCertificado takes a whole number from 0 to 2147483647, not 'abc'"},
      {"edCertificado=12.7", "edCertificado takes a whole number from 0 to 2147483647, not '12.7'"},
      {"edCertificado=2147483648",
       "edCertificado takes a whole number from 0 to 2147483647, not '2147483648'"},
      {"edCertificado=-1", "edCertificado takes a whole number from 0 to 2147483647, not '-1'"},
      {"CheckBox1=yes", "CheckBox1 takes 1 (ticked) or 0 (not ticked), not 'yes'"},
      {"VexlorRadioGroup1=3", "VexlorRadioGroup1 takes a whole number from 0 to 2, not '3'"},
      {"edit_data_emissao=31/02/2026",
       "edit_data_emissao takes a date DD/MM/YYYY, not '31/02/2026'"},
      {"VexlorDateTimeEdit3=25:00", "VexlorDateTimeEdit3 takes a time HH:MM:SS, not '25:00'"},
  };
  for (const Case& k : cases) {
    const HostRun r =
        Print(kCertificate, 1, std::string("edit_data_emissao=15/03/2026 ") + k.choice);
    EXPECT_EQ(r.status, 1) << k.choice;
    EXPECT_EQ(r.err, std::string("ostrivel-host: ") + k.error + "\n") << k.choice;
    EXPECT_FALSE(fs::exists(dir_ / "out")) << k.choice;
    EXPECT_EQ(StampedCount(), "0") << k.choice;
  }
  // The largest number the edit takes is stamped as it stands.
  const HostRun r = Print(kCertificate, 1, "edCertificado=2147483647 edit_data_emissao=15/03/2026");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(StampedCount(), "19");
  EXPECT_NE(Stamped("C", 2147483647), "");
}

// An item row of the stand-alone form must name a product of the register.
TEST_F(PrintStepHostTest, AnItemRowNamingNoProductIsRefused) {
  const std::string avulso = "ex_impressao_certificado_sanitario_avulso_veldrin";
  const HostRun r = Print(avulso, 1, "'Item=999999;10,5;2;CAIXA'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "ostrivel-host: The item row '999999;10,5;2;CAIXA' names no product: there is no "
            "product 999999\n");
  const HostRun empty = Print(avulso, 1, "'Item=;10,5;2;CAIXA'");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err,
            "ostrivel-host: The product of an item row takes a whole number from 1 to "
            "9999999999, not ''\n");
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

// The printer file cannot take its place (a folder stands there): the dump
// and the preview written before it are taken back, and the stamps of the
// printed lots are rolled back.
TEST_F(PrintStepHostTest, AnOutputThatCannotBeWrittenLeavesNothingAndStampsNothing) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out / (std::string(kCertificate) + ".prn") / "in-the-way");
  const HostRun r = Print(kCertificate, 1, "edCertificado=4711 edit_data_emissao=15/03/2026");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("ostrivel-host: Cannot write the file '" +
                            (out / (std::string(kCertificate) + ".prn")).string() + "': ",
                        0),
            0u)
      << r.err;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(out)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{std::string(kCertificate) + ".prn"});
  EXPECT_EQ(StampedCount(), "0");
}

// A full disk (a folder of 8 KiB, where the 6 KiB dump fits but not the
// preview after it): no output file, no stamped lot. Needs the right to
// mount a small tmpfs; skipped elsewhere.
TEST_F(PrintStepHostTest, AFullDiskLeavesNoOutputFileAndNoStampedLot) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  if (::mount("tmpfs", out.c_str(), "tmpfs", 0, "size=8k") != 0) {
    GTEST_SKIP() << "no small folder to fill (mounting a tmpfs is not allowed here)";
  }
  const HostRun r = Print(kCertificate, 1, "edCertificado=4711 edit_data_emissao=15/03/2026");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(out)) left.push_back(entry.path().filename());
  ::umount(out.c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_EQ(StampedCount(), "0");
}

}  // namespace
