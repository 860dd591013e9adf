// A database file of its own for one benchmark executable: opened trusted,
// filled once by the caller's `fill` (which commits what it writes), bound to
// a TDatabase under `name`, and removed with its side files at the end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "db/database.h"
#include "engine/engine.h"

namespace db::bench {

struct BenchDatabase {
  BenchDatabase(const std::string& name, const std::function<void(engine::Connection&)>& fill) {
    path = (std::filesystem::temp_directory_path() /
            ("ost_" + name + "_bench_" + std::to_string(::getpid()) + ".db"))
               .string();
    connection = engine::Session::Default().OpenTrusted(path, "SYSTEM");
    fill(*connection);
    database.SetDatabaseName(name);
    database.SetHandle(connection.get());
  }
  ~BenchDatabase() {
    database.SetHandle(nullptr);
    connection.reset();
    for (const char* suffix : {"", "-wal", "-shm", "-seq"}) std::filesystem::remove(path + suffix);
  }
  BenchDatabase(const BenchDatabase&) = delete;
  BenchDatabase& operator=(const BenchDatabase&) = delete;

  std::string path;
  std::unique_ptr<engine::Connection> connection;
  TDatabase database;
};

}  // namespace db::bench
