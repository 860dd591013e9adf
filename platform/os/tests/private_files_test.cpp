// The user's private temporary folder and its files, against what another
// account could plant in a shared folder: a link in the folder's place or a
// file's, a folder others can enter, a file of another user.
#include "os/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/system.h"
#include "rtl/exceptions.h"

namespace fs = std::filesystem;

namespace os {
namespace {

class PrivateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    shared_ = fs::temp_directory_path() / ("ost_private_" + std::to_string(::getpid()));
    fs::remove_all(shared_);
    fs::create_directories(shared_);
    fs::permissions(shared_, fs::perms::all | fs::perms::sticky_bit);
    own_ = shared_ / ("ostrivel-" + std::to_string(::getuid()));
  }
  void TearDown() override { fs::remove_all(shared_); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static unsigned Mode(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  // The text of the rtl::EOSError `f` raises ("" when none).
  template <typename F>
  static std::string Refusal(F f) {
    try {
      f();
    } catch (const rtl::EOSError& e) {
      return e.what();
    }
    return "";
  }

  fs::path shared_, own_;
};

TEST_F(PrivateFiles, TheFolderIsMadeForTheUserAloneAndFoundAgain) {
  ::umask(022);
  EXPECT_EQ(PrivateFolder(shared_.string() + "/"), own_.string() + "/");
  EXPECT_EQ(Mode(own_), 0700u);
  EXPECT_EQ(PrivateFolder(shared_.string()), own_.string() + "/");
  // Missing parents are made too.
  EXPECT_EQ(PrivateFolder((shared_ / "a" / "b").string() + "/"),
            (shared_ / "a" / "b" / own_.filename()).string() + "/");
}

TEST_F(PrivateFiles, AFolderAnotherAccountCouldHavePlantedIsRefusedAndNothingWrittenThere) {
  const std::string base = shared_.string() + "/";
  const std::string prefix = "A pasta temporária " + own_.string() + " não pode ser usada: ";
  // A link in its place, to a folder the other account reads.
  const fs::path theirs = shared_ / "theirs";
  fs::create_directory(theirs);
  fs::create_directory_symlink(theirs, own_);
  EXPECT_EQ(Refusal([&] { PrivateFolder(base); }), prefix + "é um link");
  fs::remove(own_);
  // A plain file in its place.
  std::ofstream(own_) << "x";
  EXPECT_EQ(Refusal([&] { PrivateFolder(base); }), prefix + "não é uma pasta");
  fs::remove(own_);
  // A folder others may enter.
  fs::create_directory(own_);
  fs::permissions(own_, fs::perms::all);
  EXPECT_EQ(Refusal([&] { PrivateFolder(base); }),
            prefix + "outros usuários podem entrar nela (modo 0777)");
  fs::remove(own_);
  // Another user's folder (only root can make one here).
  if (::getuid() == 0) {
    fs::create_directory(own_);
    fs::permissions(own_, fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_EQ(::chown(own_.c_str(), 4242, 4242), 0);
    EXPECT_EQ(Refusal([&] { PrivateFolder(base); }), prefix + "pertence ao usuário de número 4242");
  }
  EXPECT_TRUE(fs::is_empty(theirs));
}

TEST_F(PrivateFiles, TempPathIsThePrivateFolderUnderTmpdir) {
  const char* before = std::getenv("TMPDIR");
  const std::string old = before != nullptr ? before : "";
  ::setenv("TMPDIR", shared_.c_str(), 1);
  EXPECT_EQ(TempPath(), own_.string() + "/");
  EXPECT_EQ(Mode(own_), 0700u);
  // Too long for the platform's buffer of 260 characters with its zero.
  const std::string tail = "/ostrivel-" + std::to_string(::getuid()) + "/";
  ::setenv("TMPDIR", ("/" + std::string(259 - tail.size(), 'a')).c_str(), 1);
  EXPECT_FALSE(TempPath());
  if (before != nullptr) {
    ::setenv("TMPDIR", old.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST_F(PrivateFiles, AWrittenFileIsTheUsersAloneAndReplacesALinkWithoutFollowingIt) {
  ::umask(0);
  fs::create_directory(own_, shared_);
  const fs::path victim = shared_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  const fs::path file = own_ / "modelo.docx";
  fs::create_symlink(victim, file);
  WritePrivateFile(file.string(), "novo");
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(Read(file), "novo");
  EXPECT_EQ(Mode(file), 0600u);
  EXPECT_EQ(Read(victim), "keep me");
  // Over a plain file of that name; nothing is left beside it.
  WritePrivateFile(file.string(), std::string("a\0b", 3));
  EXPECT_EQ(fs::file_size(file), 3u);
  EXPECT_EQ(std::distance(fs::directory_iterator(own_), fs::directory_iterator()), 1);
  // A folder that is not there: the error names the path.
  EXPECT_EQ(Refusal([&] { WritePrivateFile((own_ / "no" / "x").string(), "x"); }),
            "O arquivo " + (own_ / "no" / "x").string() +
                " não pode ser gravado: arquivo ou pasta inexistente");
}

TEST_F(PrivateFiles, OnlyTheUsersOwnPlainFileIsRead) {
  const fs::path ini = shared_ / "ABRE.INI";
  EXPECT_EQ(ReadPrivateFile(ini.string()), std::nullopt);
  std::ofstream(ini) << "[Editor]\nWinWord=/usr/bin/true\n";
  EXPECT_EQ(ReadPrivateFile(ini.string()), "[Editor]\nWinWord=/usr/bin/true\n");
  const fs::path link = shared_ / "LINK.INI";
  fs::create_symlink(ini, link);
  EXPECT_EQ(Refusal([&] { ReadPrivateFile(link.string()); }),
            "O arquivo " + link.string() + " não pode ser lido: é um link");
  EXPECT_EQ(Refusal([&] { ReadPrivateFile(shared_.string()); }),
            "O arquivo " + shared_.string() + " não pode ser lido: não é um arquivo comum");
  if (::getuid() == 0) {
    ASSERT_EQ(::chown(ini.c_str(), 4242, 4242), 0);
    EXPECT_EQ(
        Refusal([&] { ReadPrivateFile(ini.string()); }),
        "O arquivo " + ini.string() + " não pode ser lido: pertence ao usuário de número 4242");
  }
}

}  // namespace
}  // namespace os
